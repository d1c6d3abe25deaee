# What the CTest scripts that run csv2tav share: a fresh scratch folder WORK,
# the fixed lines of every box script, running the program CSV2TAV, and
# comparing a written file byte for byte.
#   include(${CMAKE_CURRENT_LIST_DIR}/csv2tav_run.cmake)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

set(CRLF "\r\n")
set(PREAMBLE "ECOFF${CRLF}SAVESETTINGS${CRLF}SELSAVE${CRLF}FSTYLE solid${CRLF}LWIDTH 0${CRLF}COLOR 72${CRLF}")
set(POSTAMBLE "SELREST${CRLF}GETSETTINGS${CRLF}ECON${CRLF}")

function(fail)
    string(JOIN "" text ${ARGN})
    message(FATAL_ERROR "${text}")
endfunction()

# Runs csv2tav in WORK with CSV2TAV_OPTIONS (the options every run of the
# including script takes, if any) and then the arguments; sets <prefix>_RC,
# <prefix>_OUT and <prefix>_ERR. An empty argument is dropped: run the
# program with execute_process to pass one.
function(run_csv2tav prefix)
    execute_process(COMMAND "${CSV2TAV}" ${CSV2TAV_OPTIONS} ${ARGN}
        WORKING_DIRECTORY "${WORK}"
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    set(${prefix}_RC "${rc}" PARENT_SCOPE)
    set(${prefix}_OUT "${out}" PARENT_SCOPE)
    set(${prefix}_ERR "${err}" PARENT_SCOPE)
endfunction()

# Fails unless WORK/<name> exists and holds exactly the bytes expected.
function(expect_file name expected)
    if(NOT EXISTS "${WORK}/${name}")
        fail("${name} was not written")
    endif()
    # Compared as hex: a plain file(READ) drops the CRs.
    file(READ "${WORK}/${name}" actual HEX)
    string(HEX "${expected}" expectedHex)
    if(NOT actual STREQUAL expectedHex)
        fail("${name} holds (hex)\n${actual}\ninstead of\n${expectedHex}")
    endif()
endfunction()
