#!/usr/bin/env bash
# Times csv2tav on the x87's extended type against csv2tav on SoftExtended,
# the integer model every processor without the x87 runs, on one generated
# point list: the two in turn, round after round, so that a drift of the
# machine's speed meets both alike. Prints each round's wall and processor
# (user plus system) times, the median of each and the median of the
# rounds' ratios, and checks that both wrote the same script. Not a test: run it by hand after building both
# trees (scripts/test.sh builds them).
#
# Usage: bench/extended_types.sh [POINTS]          default: 10000000
# Environment: ROUNDS (default 5), BUILD_DIR (default build), SOFT_BUILD_DIR
# (default build-soft), BENCH_WORK (default $BUILD_DIR/bench-work), FORM
# (plain, the default, or exponent: the same coordinates in exponent form,
# which both types read by one operation of the first table of powers).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$(realpath "${BUILD_DIR:-build}")
soft_dir=$(realpath "${SOFT_BUILD_DIR:-build-soft}")
work=${BENCH_WORK:-$build_dir/bench-work}
rounds=${ROUNDS:-5}
count=${1:-10000000}
for program in "$build_dir/app/csv2tav/csv2tav" "$soft_dir/app/csv2tav/csv2tav" "$build_dir/bench/make_points"; do
    [ -x "$program" ] || { echo "extended_types.sh: $program is missing; build first" >&2; exit 1; }
done
mkdir -p "$work"
form=${FORM:-plain}
case "$form" in
plain) input=$work/points-$count.csv; form_argument=() ;;
exponent) input=$work/points-exponent-$count.csv; form_argument=(exponent) ;;
*) echo "extended_types.sh: FORM is plain or exponent" >&2; exit 2 ;;
esac
[ -s "$input" ] || "$build_dir/bench/make_points" "$count" "$input" "${form_argument[@]}"

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: > "$work/x87.times"
: > "$work/soft.times"
: > "$work/ratios"
for round in $(seq "$rounds"); do
    for side in x87 soft; do
        program=$build_dir/app/csv2tav/csv2tav
        [ "$side" = soft ] && program=$soft_dir/app/csv2tav/csv2tav
        /usr/bin/time -f "%e %U %S" -o "$work/time" "$program" -q --decimal-separator . "$input" -o "$work/$side.scr"
        awk '{ print $1, $2 + $3 }' "$work/time" >> "$work/$side.times"
    done
    read -r x87 x87cpu < <(tail -n 1 "$work/x87.times")
    read -r soft softcpu < <(tail -n 1 "$work/soft.times")
    awk -v s="$soft" -v x="$x87" -v sc="$softcpu" -v xc="$x87cpu" \
        'BEGIN { if (x > 0 && xc > 0) print s / x, sc / xc }' >> "$work/ratios"
    echo "round $round: x87 $x87 s wall, $x87cpu s cpu; SoftExtended $soft s wall, $softcpu s cpu"
    cmp -s "$work/x87.scr" "$work/soft.scr" || { echo "extended_types.sh: the scripts differ" >&2; exit 1; }
done
column() { awk -v c="$1" '{ print $c }' "$2" | median; }
echo "$count points ($form), $rounds rounds: x87 median $(column 1 "$work/x87.times") s wall, $(column 2 "$work/x87.times") s cpu;" \
    "SoftExtended median $(column 1 "$work/soft.times") s wall, $(column 2 "$work/soft.times") s cpu;" \
    "ratio (median of rounds) $(column 1 "$work/ratios") wall, $(column 2 "$work/ratios") cpu"
