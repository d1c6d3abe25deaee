#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test; then builds the
# core, the programs and the tests again over the software extended type
# (build-soft/, or $SOFT_BUILD_DIR) and runs those tests too, so both
# implementations of the extended arithmetic are checked on this machine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
(cd "${BUILD_DIR:-build}" && ctest --output-on-failure --parallel "$(nproc)")
BUILD_DIR=${SOFT_BUILD_DIR:-build-soft} bash scripts/build.sh \
    -DCSVTOTAV_SOFT_EXTENDED=ON -DCSVTOTAV_BUILD_UI=OFF -DCSVTOTAV_BUILD_BENCH=OFF
cd "${SOFT_BUILD_DIR:-build-soft}"
ctest --output-on-failure --parallel "$(nproc)"
