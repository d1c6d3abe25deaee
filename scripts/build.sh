#!/usr/bin/env bash
# Configures and builds a tree of CMakePresets.json, warnings as errors:
#   bash scripts/build.sh [PRESET] [CMAKE ARGUMENTS...]
# PRESET defaults to "release"; the tree is the preset's own folder (build/
# for release), or $BUILD_DIR where that names another. `ctest --preset
# PRESET` then runs the tests of a preset's own folder.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=release
if [ $# -gt 0 ] && [[ $1 != -* ]]; then
    preset=$1
    shift
fi
source scripts/ccache.sh
if [ -n "${BUILD_DIR:-}" ]; then
    cmake --preset "$preset" -B "$BUILD_DIR" "${launcher[@]}" "$@" >/dev/null
    cmake --build "$BUILD_DIR" --parallel "$(nproc)"
else
    cmake --preset "$preset" "${launcher[@]}" "$@" >/dev/null
    cmake --build --preset "$preset" --parallel "$(nproc)"
fi
