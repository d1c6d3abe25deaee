#!/usr/bin/env bash
# Cross-builds the core, csv2tav and their tests for other processors with
# Debian's cross compilers and runs the tests under qemu-user: build-aarch64/
# (64-bit ARM, little-endian; with the window, whose in-process tests run
# on Qt's offscreen platform, when Debian's arm64 Qt installs beside the
# build machine's) and build-s390x/ (IBM Z, big-endian, the processor that
# catches an assumed byte order). Both compute on the software extended
# type, which the build chooses by itself there. Then compares each target's
# csv2tav with the build machine's over whole runs (scripts/compare_builds.sh)
# and builds and checks the arm64 Debian package. Installs what it needs
# first.
#
# The build machine's csv2tav is ${BUILD_DIR:-build}/app/csv2tav/csv2tav, built by
# scripts/test.sh (or scripts/build.sh) before this runs.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh processors

reference=${BUILD_DIR:-build}/app/csv2tav/csv2tav
[ -x "$reference" ] || { echo "test_processors: no $reference to compare with (scripts/build.sh builds it)" >&2; exit 1; }

timed() {
    local what=$1 start=$SECONDS
    shift
    "$@"
    echo "test_processors: $what took $((SECONDS - start)) s"
}

configure_and_build() {
    local dir=$1 preset=$2
    shift 2
    BUILD_DIR="$dir" bash scripts/build.sh "$preset" "$@"
}

source scripts/ctest_results.sh
run_tests() {
    run_ctest "$1"
}

# s390x under qemu cannot read the build machine's locale archive, which
# is little-endian: the German locale the decimal-comma tests use is
# compiled big-endian into the build folder, where its emulator wrapper
# points LOCPATH.
big_endian_locale() {
    local folder=$1/locale/de_DE.UTF-8
    mkdir -p "$1/locale"
    [ -f "$folder/LC_NUMERIC" ] || localedef --big-endian -i de_DE -f UTF-8 "$folder"
}

aarch64_dir=${AARCH64_BUILD_DIR:-build-aarch64}
s390x_dir=${S390X_BUILD_DIR:-build-s390x}

timed "the aarch64 build" configure_and_build "$aarch64_dir" aarch64
timed "the aarch64 tests" run_tests "$aarch64_dir"
timed "the aarch64 csv2tav against this machine's" bash scripts/compare_builds.sh "$reference" "$aarch64_dir"
timed "the arm64 package" env BUILD_DIR="$aarch64_dir" bash scripts/check_package.sh

timed "the s390x build" configure_and_build "$s390x_dir" s390x
big_endian_locale "$s390x_dir"
timed "the s390x tests" run_tests "$s390x_dir"
timed "the s390x csv2tav against this machine's" bash scripts/compare_builds.sh "$reference" "$s390x_dir"
