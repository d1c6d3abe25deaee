#!/usr/bin/env bash
# Configures and builds a tree of CMakePresets.json, warnings as errors:
#   bash scripts/build.sh [PRESET] [CMAKE ARGUMENTS...]
# PRESET defaults to "default" (build/); $BUILD_DIR names another folder
# than the preset's.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=default
if [ $# -gt 0 ] && [[ $1 != -* ]]; then
    preset=$1
    shift
fi
build_dir=${BUILD_DIR:-}
if [ -z "$build_dir" ]; then
    build_dir=build
    [ "$preset" = default ] || build_dir=build-$preset
fi
source scripts/ccache.sh
cmake -S . --preset "$preset" -B "$build_dir" "${launcher[@]}" "$@" >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)"
