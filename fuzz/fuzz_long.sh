#!/usr/bin/env bash
# Runs every fuzz target for longer than CTest does: SECONDS each (default
# 300), one after the other, with the options CTest gives it (the target's
# .options file in the build tree), from the committed seeds plus whatever
# earlier long runs kept in build-fuzz/fuzz_long/. Prints each target's
# executions; an input that makes an oracle disagree is left in
# build-fuzz/fuzz_long/ and the script fails.
#   bash fuzz/fuzz_long.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
shift || true
build_dir=${BUILD_DIR:-build-fuzz}

BUILD_DIR="$build_dir" bash fuzz/build.sh >/dev/null

targets=("$@")
if [ "${#targets[@]}" -eq 0 ]; then
    for options in "$build_dir"/fuzz/*.options; do
        targets+=("$(basename "$options" .options)")
    done
fi
status=0
for target in "${targets[@]}"; do
    work="$build_dir/fuzz_long/$target"
    mkdir -p "$work/corpus"
    mapfile -t options <"$build_dir/fuzz/$target.options"
    log="$work/last_run.log"
    if "$build_dir/fuzz/$target" -max_total_time="$seconds" "${options[@]}" \
        -print_final_stats=1 -artifact_prefix="$work/" \
        "$work/corpus" "fuzz/corpus/$target" >"$log" 2>&1; then
        result=passed
    else
        result="FAILED (see $log)"
        status=1
    fi
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -1)
    corpus=$(find "$work/corpus" -type f | wc -l)
    echo "$target: ${executions:-?} executions in ${seconds}s, $coverage, kept corpus $corpus inputs: $result"
done
exit "$status"
