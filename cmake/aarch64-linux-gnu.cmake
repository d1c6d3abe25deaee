# Cross-builds CSVtoTav for 64-bit ARM Linux (little-endian) with Debian's
# cross compiler and runs what it builds under qemu-user:
#
#   cmake -S . -B build-aarch64 --toolchain cmake/aarch64-linux-gnu.cmake

set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CSVTOTAV_CROSS_TRIPLET aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
