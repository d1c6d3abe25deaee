#!/usr/bin/env bash
# Configures and builds the fuzz targets into build-fuzz/ (or $BUILD_DIR):
# Clang 14 for libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer,
# warnings as errors; the core, csv2tav and the fuzz targets only. Further
# arguments go to CMake. scripts/test.sh and fuzz/fuzz_long.sh both build
# through here.
set -euo pipefail
cd "$(dirname "$0")/.."
CC=clang-14 CXX=clang++-14 BUILD_DIR=${BUILD_DIR:-build-fuzz} bash scripts/build.sh \
    -DCSVTOTAV_FUZZ=ON -DCSVTOTAV_SANITIZE=ON \
    -DCSVTOTAV_BUILD_TESTS=OFF -DCSVTOTAV_BUILD_UI=OFF -DCSVTOTAV_BUILD_BENCH=OFF "$@"
