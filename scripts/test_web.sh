#!/usr/bin/env bash
# Builds the core, csv2tav and their tests as WebAssembly with Debian's
# emscripten into build-web/ (or $WEB_BUILD_DIR) and runs the tests under
# node; then compares csv2tav.js under node with the build machine's
# csv2tav over whole runs (scripts/compare_builds.sh). Installs what it
# needs first. The software extended type, which the build chooses by
# itself there (long double is a 128-bit quad in WebAssembly), computes.
#
# The build machine's csv2tav is ${BUILD_DIR:-build}/app/csv2tav/csv2tav, built by
# scripts/test.sh (or scripts/build.sh) before this runs.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/ctest_results.sh

bash scripts/setup.sh web

reference=${BUILD_DIR:-build}/app/csv2tav/csv2tav
[ -x "$reference" ] || { echo "test_web: no $reference to compare with (scripts/build.sh builds it)" >&2; exit 1; }
build_dir=${WEB_BUILD_DIR:-build-web}

timed() {
    local what=$1 start=$SECONDS
    shift
    "$@"
    echo "test_web: $what took $((SECONDS - start)) s"
}

# Debian's emscripten works from its packaged, frozen library cache: a
# cache folder of one's own would be empty, and refused or rebuilt.
unset EM_CACHE EM_FROZEN_CACHE

configure_and_build() {
    BUILD_DIR="$build_dir" bash scripts/build.sh web -DCSVTOTAV_REFERENCE_CSV2TAV="$(realpath "$reference")"
}

run_tests() {
    run_ctest "$build_dir"
}

timed "the WebAssembly build" configure_and_build
timed "the tests under node" run_tests
timed "csv2tav.js against this machine's csv2tav" bash scripts/compare_builds.sh "$reference" "$build_dir"
