#!/usr/bin/env bash
# Sets up the machine, builds the tool and starts its window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
exec "${BUILD_DIR:-build}/app/CSVtoTav"
