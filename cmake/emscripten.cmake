# Builds CSVtoTav as WebAssembly with Debian's emscripten and runs the
# programs and tests under node:
#
#   cmake -S . -B build-web --toolchain cmake/emscripten.cmake
#
# Packages: emscripten, nodejs (scripts/setup.sh web installs them). Not
# through emcmake, which would give the emulator as node with an extra word
# that the emulator wrapper then takes for a program; nothing else it adds
# is needed with this file.
#
# Debian's emscripten uses its packaged, prebuilt library cache, which is
# frozen: EM_CACHE must stay unset (a new empty cache fails, or with
# EM_FROZEN_CACHE emptied rebuilds every library from source for half an
# hour).

find_file(CSVTOTAV_EMSCRIPTEN_TOOLCHAIN Emscripten.cmake
          PATHS $ENV{EMSCRIPTEN}/cmake/Modules/Platform /usr/share/emscripten/cmake/Modules/Platform
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT CSVTOTAV_EMSCRIPTEN_TOOLCHAIN)
    message(FATAL_ERROR "No Emscripten.cmake: install emscripten (bash scripts/setup.sh web)")
endif()

# node runs what is built; 18 and later load the module with fetch(), which
# knows no file names, unless it is switched off (older node has neither).
find_program(CSVTOTAV_NODE NAMES node nodejs NO_CMAKE_FIND_ROOT_PATH)
if(CSVTOTAV_NODE)
    execute_process(COMMAND ${CSVTOTAV_NODE} --no-experimental-fetch -e 0
                    RESULT_VARIABLE no_fetch_status OUTPUT_QUIET ERROR_QUIET)
    if(no_fetch_status EQUAL 0)
        set(CMAKE_CROSSCOMPILING_EMULATOR ${CSVTOTAV_NODE} --no-experimental-fetch)
    else()
        set(CMAKE_CROSSCOMPILING_EMULATOR ${CSVTOTAV_NODE})
    endif()
endif()

include(${CSVTOTAV_EMSCRIPTEN_TOOLCHAIN})

# The linker runs node scripts that need Debian's node modules (acorn),
# which node 20 no longer looks for in /usr/share/nodejs by itself.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
