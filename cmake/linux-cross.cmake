# What the Linux cross toolchains share: Debian's cross compilers for
# CSVTOTAV_CROSS_TRIPLET, and qemu-user to run what they build. Included by
# the per-processor toolchain files, which set the triplet and the processor.
#
# Packages: g++-<triplet with dashes>, qemu-user (scripts/test_processors.sh
# installs them).

set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${CSVTOTAV_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${CSVTOTAV_CROSS_TRIPLET}-g++)

# Libraries, headers and packages come from the target's tree only (the
# cross toolchain's, and the target's multiarch folders for a Qt installed
# with dpkg --add-architecture); programs that run during the build
# (Python, gzip, Qt's moc) from the build machine.
set(CMAKE_LIBRARY_ARCHITECTURE ${CSVTOTAV_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH /usr/${CSVTOTAV_CROSS_TRIPLET} /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The programs link dynamically, so that glibc loads the user's locale
# (a static program reads "." as the decimal point in every locale); qemu
# finds the target's loader and libraries under QEMU_LD_PREFIX, which the
# root CMakeLists.txt's emulator wrapper sets (to this sysroot, unless the
# target's multiarch libc is installed).
find_program(CSVTOTAV_QEMU NAMES qemu-${CMAKE_SYSTEM_PROCESSOR} NO_CMAKE_FIND_ROOT_PATH)
if(CSVTOTAV_QEMU)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CSVTOTAV_QEMU})
    set(CSVTOTAV_EMULATOR_LD_PREFIX /usr/${CSVTOTAV_CROSS_TRIPLET})
endif()

# A cross-built Qt takes its tools (moc) from the build machine's Qt.
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/${CMAKE_HOST_SYSTEM_PROCESSOR}-linux-gnu/cmake)
