# Runs csv2tav on small point lists and compares the scripts byte for byte.
# Arguments: -DCSV2TAV=<program> -DWORK=<scratch folder>

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

set(pre "ECOFF\r\nSAVESETTINGS\r\nSELSAVE\r\nFSTYLE solid\r\nLWIDTH 0\r\nCOLOR 72\r\n")
set(post "SELREST\r\nGETSETTINGS\r\nECON\r\n")

function(expect_script name points expected)
    file(WRITE "${WORK}/${name}.csv" "${points}")
    execute_process(COMMAND "${CSV2TAV}" ${ARGN} "${WORK}/${name}.csv" -o "${WORK}/${name}.scr"
                    RESULT_VARIABLE status ERROR_VARIABLE errors)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${name}: exit ${status}: ${errors}")
    endif()
    # Compared as hex: reading as text would drop the CRs.
    file(WRITE "${WORK}/${name}.expected" "${expected}")
    file(READ "${WORK}/${name}.expected" expected_hex HEX)
    file(READ "${WORK}/${name}.scr" actual_hex HEX)
    file(READ "${WORK}/${name}.scr" actual)
    if(NOT actual_hex STREQUAL expected_hex)
        message(FATAL_ERROR "${name}: got\n${actual}\nexpected\n${expected}")
    endif()
endfunction()

function(expect_failure name points message)
    file(WRITE "${WORK}/${name}.csv" "${points}")
    execute_process(COMMAND "${CSV2TAV}" ${ARGN} "${WORK}/${name}.csv" -o "${WORK}/${name}.scr"
                    RESULT_VARIABLE status ERROR_VARIABLE errors)
    # The point list line, where the core tells it, is csv2tav_cases's to check.
    string(REGEX REPLACE "^(csv2tav: [^\n]*\\.csv):[0-9]+: " "\\1: " errors "${errors}")
    if(NOT status EQUAL 1 OR NOT errors STREQUAL "csv2tav: ${WORK}/${name}.csv: ${message}\n")
        message(FATAL_ERROR "${name}: exit ${status}, stderr '${errors}', expected 'csv2tav: ${WORK}/${name}.csv: ${message}'")
    endif()
endfunction()

expect_script(point "100,50\n" "${pre}BOX 95.00000,45.00000 105.00000,55.00000\r\n${post}"
              --decimal-separator .)
expect_script(comma "100,50\n" "${pre}BOX 95,00000,45,00000 105,00000,55,00000\r\n${post}"
              --decimal-separator ,)
expect_script(size "10.1,-3\n" "${pre}BOX 8.85000,-4.25000 11.35000,-1.75000\r\n${post}"
              --decimal-separator . --size 2.5)
expect_script(empty "" "${pre}${post}" --decimal-separator .)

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
expect_script(blank_separator " 1,5\n" "${pre}BOX -4 00000,0 00000 6 00000,10 00000\r\n${post}"
              --decimal-separator " ")
expect_script(cr_separator "\n5,\r9\n" "${pre}BOX 0\r00000,4\r00000 10\r00000,14\r00000\r\n${post}"
              --decimal-separator "\r")
expect_failure(lf_separator "\n6,\n5\n" "'' is not a valid floating point value." --decimal-separator "\n")
