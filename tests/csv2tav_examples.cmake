# Runs csv2tav on small point lists and compares the scripts byte for byte.
# Arguments: -DCSV2TAV=<program> -DWORK=<scratch folder>

include(${CMAKE_CURRENT_LIST_DIR}/csv2tav_run.cmake)

function(expect_script name points expected)
    file(WRITE "${WORK}/${name}.csv" "${points}")
    run_csv2tav(r ${ARGN} "${WORK}/${name}.csv" -o "${WORK}/${name}.scr")
    if(NOT r_RC EQUAL 0)
        fail("${name}: exit ${r_RC}: ${r_ERR}")
    endif()
    expect_file(${name}.scr "${expected}")
endfunction()

function(expect_failure name points message)
    file(WRITE "${WORK}/${name}.csv" "${points}")
    run_csv2tav(r ${ARGN} "${WORK}/${name}.csv" -o "${WORK}/${name}.scr")
    # The point list line, where the core tells it, is csv2tav_cases's to check.
    string(REGEX REPLACE "^(csv2tav: [^\n]*\\.csv):[0-9]+: " "\\1: " errors "${r_ERR}")
    if(NOT r_RC EQUAL 1 OR NOT errors STREQUAL "csv2tav: ${WORK}/${name}.csv: ${message}\n")
        fail("${name}: exit ${r_RC}, stderr '${errors}', expected 'csv2tav: ${WORK}/${name}.csv: ${message}'")
    endif()
endfunction()

expect_script(point "100,50\n" "${PREAMBLE}BOX 95.00000,45.00000 105.00000,55.00000\r\n${POSTAMBLE}"
              --decimal-separator .)
expect_script(comma "100,50\n" "${PREAMBLE}BOX 95,00000,45,00000 105,00000,55,00000\r\n${POSTAMBLE}"
              --decimal-separator ,)
expect_script(size "10.1,-3\n" "${PREAMBLE}BOX 8.85000,-4.25000 11.35000,-1.75000\r\n${POSTAMBLE}"
              --decimal-separator . --size 2.5)
expect_script(empty "" "${PREAMBLE}${POSTAMBLE}" --decimal-separator .)

# An empty size text reaches the run as the empty text (a list would drop it).
file(WRITE "${WORK}/empty_size.csv" "1,2\n")
execute_process(COMMAND "${CSV2TAV}" --size "" "${WORK}/empty_size.csv" -o "${WORK}/empty_size.scr"
                RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 1 OR NOT errors STREQUAL "csv2tav: ${WORK}/empty_size.csv: '' is not a valid floating point value.\n")
    message(FATAL_ERROR "empty size: exit ${status}, stderr '${errors}'")
endif()
expect_failure(bad_point "1,2\nx,3\n" "'x' is not a valid floating point value." --decimal-separator .)

# Any one byte is a separator, those with another role in a line or a number
# text too; the run reads with them as the step-by-step definition does.
expect_script(blank_separator " 1,5\n" "${PREAMBLE}BOX -4 00000,0 00000 6 00000,10 00000\r\n${POSTAMBLE}"
              --decimal-separator " ")
expect_script(cr_separator "\n5,\r9\n" "${PREAMBLE}BOX 0\r00000,4\r00000 10\r00000,14\r00000\r\n${POSTAMBLE}"
              --decimal-separator "\r")
expect_failure(lf_separator "\n6,\n5\n" "'' is not a valid floating point value." --decimal-separator "\n")
