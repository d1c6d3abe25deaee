# Cross-builds CSVtoTav for IBM Z Linux, the big-endian processor, with
# Debian's cross compiler and runs what it builds under qemu-user:
#
#   cmake -S . -B build-s390x --toolchain cmake/s390x-linux-gnu.cmake

set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CSVTOTAV_CROSS_TRIPLET s390x-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
