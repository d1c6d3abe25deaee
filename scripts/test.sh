#!/usr/bin/env bash
# Sets up the machine, builds everything, runs every test and checks the
# Debian package.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
(cd "${BUILD_DIR:-build}" && ctest --output-on-failure --parallel "$(nproc)")
bash scripts/check_package.sh
