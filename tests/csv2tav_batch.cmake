# csv2tav's batch behaviour, run as a CTest script:
#   cmake -DCSV2TAV=<program> -DWORK=<scratch folder> -DCASE=<case> -P csv2tav_batch.cmake
# CASE is one of: usage, batch, blocks, streams, names. UNDER_WINE: csv2tav is
# the Windows program under wine.

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/csv2tav_run.cmake)
set(CSV2TAV_OPTIONS --decimal-separator .)

if(CASE STREQUAL "usage")
    # A usage error exits 2 with a one-line hint and writes nothing.
    file(WRITE "${WORK}/a.csv" "1,2\n")
    foreach(arguments IN ITEMS "--no-such-option;a.csv" "a.csv;b.csv;-o;x.scr" "-" "a.csv;--block-size;0" "")
        run_csv2tav(r ${arguments})
        if(NOT r_RC EQUAL 2)
            fail("csv2tav ${arguments} exited ${r_RC}, not 2")
        endif()
        if(NOT r_ERR MATCHES "^csv2tav: [^\n]+\nTry 'csv2tav --help' for more information.\n$")
            fail("csv2tav ${arguments} wrote to standard error:\n${r_ERR}")
        endif()
    endforeach()
    file(GLOB written "${WORK}/*.scr")
    if(written)
        fail("a usage error wrote ${written}")
    endif()

elseif(CASE STREQUAL "batch")
    # Three files, the second bad: the others are still written, the failure
    # is reported with its file, the exit status is 1.
    file(WRITE "${WORK}/first.csv" "100,50\n")
    file(WRITE "${WORK}/second.csv" "1,2\n3,abc\n5,6\n")
    file(WRITE "${WORK}/third" "-2.5,0\r\n")
    run_csv2tav(r --size 1 first.csv second.csv third missing.csv)
    if(NOT r_RC EQUAL 1)
        fail("exit status ${r_RC}, not 1")
    endif()
    # The line of the bad number where the core tells it (csv2tav_cases
    # checks the exact form).
    set(expectedErr "^csv2tav: second\\.csv(:2)?: 'abc' is not a valid floating point value\\.\n")
    string(APPEND expectedErr "csv2tav: missing\\.csv: File not found\\.\n$")
    if(NOT r_ERR MATCHES "${expectedErr}")
        fail("standard error holds\n${r_ERR}")
    endif()
    if(NOT r_OUT STREQUAL "")
        fail("standard output holds ${r_OUT}")
    endif()
    expect_file(first.scr "${PREAMBLE}BOX 99.50000,49.50000 100.50000,50.50000${CRLF}${POSTAMBLE}")
    expect_file(second.scr "${PREAMBLE}BOX 0.50000,1.50000 1.50000,2.50000${CRLF}")
    expect_file(third.scr "${PREAMBLE}BOX -3.00000,-0.50000 -2.00000,0.50000${CRLF}${POSTAMBLE}")
    if(EXISTS "${WORK}/missing.scr")
        fail("a missing point list file gave a box script")
    endif()

elseif(CASE STREQUAL "blocks")
    # 300 lines of 10 to about 170 bytes, ended by LF, CR LF and LF CR, so that at each block size lines, CR LF pairs and numbers straddle the
    # block boundaries: the script is the same bytes at 128, 1000 and 65536.
    set(points "")
    set(pad "")
    foreach(i RANGE 1 300)
        math(EXPR mod3 "${i} % 3")
        math(EXPR x "${i} * 7919 % 100003")
        if(mod3 EQUAL 0)
            set(end "\r\n")
        elseif(mod3 EQUAL 1)
            set(end "\n")
        else()
            set(end "\n\r")
        endif()
        string(APPEND points "${pad}${x}.${i},-${i}.25e-1${end}")
        string(APPEND pad " ")
        if(i EQUAL 150)
            set(pad "")
        endif()
    endforeach()
    file(WRITE "${WORK}/points.csv" "${points}")
    set(reference "")
    foreach(size IN ITEMS 128 1000 65536)
        run_csv2tav(r --block-size ${size} points.csv -o "${size}.scr")
        if(NOT r_RC EQUAL 0)
            fail("--block-size ${size} failed: ${r_ERR}")
        endif()
        file(SHA256 "${WORK}/${size}.scr" digest)
        if(reference STREQUAL "")
            set(reference "${digest}")
            file(SIZE "${WORK}/${size}.scr" bytes)
            # 92 bytes of fixed lines and 300 BOX lines of at least 40 bytes.
            if(bytes LESS 12092)
                fail("the script has only ${bytes} bytes")
            endif()
        elseif(NOT digest STREQUAL reference)
            fail("--block-size ${size} wrote other bytes than --block-size 128")
        endif()
    endforeach()

elseif(CASE STREQUAL "streams")
    # "-" reads standard input and writes standard output, the same bytes as
    # between files; without -o the script is written beside its input.
    file(WRITE "${WORK}/points.csv" "100,50\n1.5,2.25\n")
    run_csv2tav(r points.csv)
    if(NOT r_RC EQUAL 0)
        fail("points.csv failed: ${r_ERR}")
    endif()
    file(SHA256 "${WORK}/points.scr" expected)
    execute_process(COMMAND "${CSV2TAV}" --decimal-separator . - -o -
        INPUT_FILE "${WORK}/points.csv" OUTPUT_FILE "${WORK}/piped.scr"
        RESULT_VARIABLE rc ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        fail("- -o - failed: ${err}")
    endif()
    file(SHA256 "${WORK}/piped.scr" piped)
    if(NOT piped STREQUAL expected)
        fail("- -o - wrote other bytes than points.csv -o points.scr")
    endif()

elseif(CASE STREQUAL "names")
    # Names outside ASCII, and outside any one ANSI code page, name their own
    # files; messages carry them byte for byte and end in a bare LF, as the
    # version line does (kept in files: execute_process would hide a CR).
    set(german "pünkte")
    set(russian "точки")
    file(WRITE "${WORK}/${german}.csv" "100,50\n")
    file(WRITE "${WORK}/${russian}.csv" "1,2\n3,x\n")
    execute_process(COMMAND "${CSV2TAV}" --decimal-separator . ${german}.csv ${russian}.csv
        WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE rc ERROR_FILE "${WORK}/errors.txt")
    if(NOT rc EQUAL 1)
        fail("exit status ${rc}, not 1")
    endif()
    expect_file(errors.txt "csv2tav: ${russian}.csv:2: 'x' is not a valid floating point value.\n")
    expect_file(${german}.scr "${PREAMBLE}BOX 95.00000,45.00000 105.00000,55.00000${CRLF}${POSTAMBLE}")
    expect_file(${russian}.scr "${PREAMBLE}BOX -4.00000,-3.00000 6.00000,7.00000${CRLF}")
    execute_process(COMMAND "${CSV2TAV}" --version WORKING_DIRECTORY "${WORK}" OUTPUT_FILE "${WORK}/version.txt")
    file(READ "${WORK}/version.txt" version HEX)
    if(NOT version MATCHES "0a$" OR version MATCHES "0d0a$")
        fail("the version line ends in (hex) ${version}")
    endif()
    if(UNDER_WINE)
        # The default script of a point list in another folder goes beside
        # it, however the folder is written.
        file(WRITE "${WORK}/v1.2/points" "1,2\n")
        run_csv2tav(r "v1.2\\points")
        if(NOT r_RC EQUAL 0 OR NOT EXISTS "${WORK}/v1.2/points.scr" OR EXISTS "${WORK}/v1.scr")
            fail("v1.2\\points: ${r_RC} ${r_ERR}")
        endif()
    endif()

else()
    fail("unknown CASE '${CASE}'")
endif()
