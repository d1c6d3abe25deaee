#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test (among them the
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
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh test
bash scripts/build.sh default
(cd "${BUILD_DIR:-build}" && ctest --output-on-failure --parallel "$(nproc)")

BUILD_DIR=${ASAN_BUILD_DIR:-build-asan} bash scripts/build.sh asan
(cd "${ASAN_BUILD_DIR:-build-asan}" && ctest --output-on-failure --parallel "$(nproc)")

BUILD_DIR=${FUZZ_BUILD_DIR:-build-fuzz} bash fuzz/build.sh
(cd "${FUZZ_BUILD_DIR:-build-fuzz}" && ctest --output-on-failure --parallel "$(nproc)")

bash scripts/check_package.sh

bash scripts/test_windows.sh

bash scripts/test_processors.sh

bash scripts/test_web.sh
