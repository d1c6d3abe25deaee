# Cross-builds CSVtoTav for 64-bit Windows with Debian's mingw-w64 (the posix
# thread model, which std::thread needs) and runs what it builds under wine:
#
#   cmake -S . -B build-win --toolchain cmake/mingw-w64-x86_64.cmake
#
# Packages: g++-mingw-w64-x86-64-posix, wine64 (scripts/test_windows.sh
# installs them).

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CSVTOTAV_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${CSVTOTAV_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${CSVTOTAV_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${CSVTOTAV_MINGW_TRIPLET}-windres)

# Libraries, headers and packages come from the mingw tree only; programs
# that run during the build (Python, gzip) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${CSVTOTAV_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static: the programs then need no libstdc++, libgcc or winpthread DLL
# beside them and import only system DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# wine64 is not on PATH on Debian: it lives in the wine library folder. The
# root CMakeLists.txt wraps it so that every test runs in the build folder's
# own wine prefix.
find_program(CSVTOTAV_WINE64 NAMES wine64 PATHS /usr/lib/wine /usr/lib64/wine /opt/wine-stable/bin
             NO_CMAKE_FIND_ROOT_PATH)
if(CSVTOTAV_WINE64)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CSVTOTAV_WINE64})
endif()
