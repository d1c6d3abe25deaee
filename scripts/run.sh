#!/usr/bin/env bash
# Sets up the machine, builds the tool and starts its window. Installs and
# builds only what the programs need: the tests and benchmarks stay off in
# the build folder until scripts/test.sh turns them on.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh run
bash scripts/build.sh -DCSVTOTAV_BUILD_TESTS=OFF -DCSVTOTAV_BUILD_BENCH=OFF
exec "${BUILD_DIR:-build}/app/window/CSVtoTav"
