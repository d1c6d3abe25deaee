#!/usr/bin/env bash
# Configures and builds the fuzz targets into build-fuzz/ (or $BUILD_DIR):
# Clang 14 for libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer,
# warnings as errors; the core, csv2tav and the fuzz targets only. Further
# arguments go to CMake. scripts/test.sh and fuzz/fuzz_long.sh both build
# through here.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh fuzz "$@"
