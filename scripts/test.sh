#!/usr/bin/env bash
# Sets up the machine, checks that the sources are as clang-format writes
# them (scripts/check_format.sh), builds everything and runs every test (among them the
# software extended type against the x87, operation by operation; whole runs
# on the software type are the cross builds' below, where it is the one in
# use). Then every test once more with AddressSanitizer and UndefinedBehaviorSanitizer
# (build-asan/, or $ASAN_BUILD_DIR), where any report fails the test; and the
# fuzz targets, built with Clang, each over its seeds and a fixed number of
# inputs (build-fuzz/, or $FUZZ_BUILD_DIR); then builds the Debian package
# and checks what it holds; cross-builds for Windows and runs those tests
# under wine (scripts/test_windows.sh); cross-builds for 64-bit ARM and
# s390x and runs those tests under qemu-user (scripts/test_processors.sh);
# finally builds for WebAssembly and runs those tests under node
# (scripts/test_web.sh).
#
# The main tree is built as Release with warnings as errors (the others are
# RelWithDebInfo, Debian's package build and the cross builds' defaults), so
# that the optimiser's warnings of every build type are seen. At the end,
# pass or fail, every test that any tree skipped is listed with its reason.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/ctest_results.sh
export CSVTOTAV_TEST_RESULTS=${CSVTOTAV_TEST_RESULTS:-$PWD/build-test-results}
rm -rf "$CSVTOTAV_TEST_RESULTS"
trap 'echo "---- Skipped tests ----"; python3 scripts/skipped_tests.py "$CSVTOTAV_TEST_RESULTS"/*.xml' EXIT
bash scripts/setup.sh test
bash scripts/check_format.sh
# The release preset, into build/, where the other platforms' scripts find
# the build machine's csv2tav.
BUILD_DIR=${BUILD_DIR:-build} bash scripts/build.sh release
run_ctest "${BUILD_DIR:-build}"

BUILD_DIR=${ASAN_BUILD_DIR:-build-asan} bash scripts/build.sh asan
run_ctest "${ASAN_BUILD_DIR:-build-asan}"

BUILD_DIR=${FUZZ_BUILD_DIR:-build-fuzz} bash fuzz/build.sh
run_ctest "${FUZZ_BUILD_DIR:-build-fuzz}"

bash scripts/check_package.sh

bash scripts/test_windows.sh

bash scripts/test_processors.sh

bash scripts/test_web.sh
