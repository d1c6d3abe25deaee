#!/usr/bin/env bash
# Runs csv2tav RUNS times with address randomisation off (setarch -R: the
# same stack and heap layout every run) and RUNS times with it on (a layout
# of chance each run), in turn, on one generated point list, input and
# script in /dev/shm so that no disk takes part. Where the two threads'
# hot state shared a cache line in some layouts, those runs took two to
# three times as long and as much processor time again; here every run's
# wall and processor (user plus system) time should lie within 10 % of the
# fastest. Prints each run, then the fastest and slowest of each figure and
# whether all lie within 10 %; exits 1 where they do not or where a script
# differs. Not a test: run it by hand on a quiet machine after a build.
#
# Usage: bench/address_layouts.sh [POINTS]          default: 10000000
# Environment: RUNS (default 11), BUILD_DIR (default build), BENCH_WORK
# (default /dev/shm/csv2tav-layouts; needs about 700 MB at 10,000,000
# points).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$(realpath "${BUILD_DIR:-build}")
work=${BENCH_WORK:-/dev/shm/csv2tav-layouts}
runs=${RUNS:-11}
count=${1:-10000000}
for program in "$build_dir/app/csv2tav/csv2tav" "$build_dir/bench/make_points"; do
    [ -x "$program" ] || { echo "address_layouts.sh: $program is missing; build first" >&2; exit 1; }
done
command -v setarch >/dev/null || { echo "address_layouts.sh: setarch is missing (util-linux)" >&2; exit 1; }
fixed_layout=(setarch "$(uname -m)" -R)
mkdir -p "$work"
input=$work/points-$count.csv
[ -s "$input" ] || "$build_dir/bench/make_points" "$count" "$input"

: > "$work/times"
for run in $(seq "$runs"); do
    for layout in fixed random; do
        prefix=()
        [ "$layout" = fixed ] && prefix=("${fixed_layout[@]}")
        /usr/bin/time -f "%e %U %S" -o "$work/time" "${prefix[@]}" "$build_dir/app/csv2tav/csv2tav" -q \
            --decimal-separator . "$input" -o "$work/$layout.scr"
        read -r wall user system < "$work/time"
        cpu=$(awk -v u="$user" -v s="$system" 'BEGIN { printf "%.2f", u + s }')
        echo "$layout $wall $cpu" >> "$work/times"
        echo "run $run, layout $layout: $wall s wall, $cpu s cpu (user $user)"
    done
    cmp -s "$work/fixed.scr" "$work/random.scr" || { echo "address_layouts.sh: the scripts differ" >&2; exit 1; }
done
rm -f "$work/fixed.scr" "$work/random.scr"

# Fastest, slowest, slowest/fastest and the verdict of column $1.
spread() {
    awk -v c="$1" -v name="$2" '
        NR == 1 || $c < low { low = $c }
        NR == 1 || $c > high { high = $c }
        END {
            ratio = low > 0 ? high / low : 0
            printf "%s: fastest %.2f s, slowest %.2f s, slowest/fastest %.3f: %s\n", name, low, high, ratio,
                ratio <= 1.10 ? "all within 10 %" : "NOT all within 10 %"
            exit ratio <= 1.10 ? 0 : 1
        }' "$work/times"
}
echo "$count points, $runs runs with setarch -R and $runs without:"
status=0
spread 2 wall || status=1
spread 3 cpu || status=1
exit "$status"
