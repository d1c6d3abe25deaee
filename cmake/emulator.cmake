# The one wrapper through which a cross build's tests and test scripts start
# its programs: the toolchain file's emulator (wine for Windows, qemu-user
# for other Linux processors, node for WebAssembly) with what it needs set
# (node's is in cmake/web.cmake), written as run-emulated in the build
# folder (from run-emulated.sh.in), which then is CMAKE_CROSSCOMPILING_EMULATOR.
# The root CMakeLists.txt includes this where the toolchain names an emulator.

set(CSVTOTAV_EMULATOR_WORDS "")
foreach(word IN LISTS CMAKE_CROSSCOMPILING_EMULATOR)
    string(REPLACE "'" "'\\''" word "${word}")
    string(APPEND CSVTOTAV_EMULATOR_WORDS "'${word}' ")
endforeach()
string(STRIP "${CSVTOTAV_EMULATOR_WORDS}" CSVTOTAV_EMULATOR_WORDS)
if(CSVTOTAV_PLATFORM STREQUAL "win32")
    set(CSVTOTAV_EMULATOR_ENVIRONMENT [=[
: "${WINEPREFIX:=@CMAKE_BINARY_DIR@/wine-prefix}"
: "${WINEDEBUG:=-all}"
export WINEPREFIX WINEDEBUG]=])
elseif(NOT DEFINED CSVTOTAV_EMULATOR_ENVIRONMENT)
    # The target's loader and libraries: Debian's multiarch ones where they
    # are installed (dpkg --add-architecture), since the build machine's
    # ld.so.cache then leads any loader to that libc, and the cross
    # toolchain's older loader hangs with it; elsewhere the cross toolchain's
    # own.
    set(CSVTOTAV_EMULATOR_ENVIRONMENT [=[
if [ -z "${QEMU_LD_PREFIX+set}" ]; then
    if [ -e /lib/@CMAKE_LIBRARY_ARCHITECTURE@/libc.so.6 ]; then
        QEMU_LD_PREFIX=/
    else
        QEMU_LD_PREFIX=@CSVTOTAV_EMULATOR_LD_PREFIX@
    fi
fi
export QEMU_LD_PREFIX
if [ -z "${LOCPATH+set}" ] && [ -d "@CMAKE_BINARY_DIR@/locale" ]; then
    LOCPATH=@CMAKE_BINARY_DIR@/locale
    export LOCPATH
fi]=])
endif()
string(CONFIGURE "${CSVTOTAV_EMULATOR_ENVIRONMENT}" CSVTOTAV_EMULATOR_ENVIRONMENT @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/run-emulated.sh.in ${CMAKE_BINARY_DIR}/run-emulated @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/run-emulated)
