#!/usr/bin/env bash
# Runs csv2tav side by side with the programs a user would otherwise pick for
# the job, on generated point lists, and prints a table of median wall times,
# ratios to csv2tav and peak memory. Not a test: run it by hand on a quiet
# machine after a build (bash scripts/build.sh).
#
# Usage: bench/compare.sh [POINTS...]     default: 10000 1000000 10000000
# Environment: ROUNDS (default 3), BUILD_DIR (default build), BENCH_WORK
# (default $BUILD_DIR/bench-work; needs about 1.5 GB for 10,000,000 points).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$(realpath "${BUILD_DIR:-build}")
work=${BENCH_WORK:-$build_dir/bench-work}
rounds=${ROUNDS:-3}
if [ $# -gt 0 ]; then counts=("$@"); else counts=(10000 1000000 10000000); fi

for program in mawk gawk perl python3 /usr/bin/time; do
    command -v "$program" >/dev/null || { echo "compare.sh: $program is missing; run scripts/setup.sh" >&2; exit 1; }
done
for program in app/csv2tav/csv2tav bench/bare_block_copy bench/make_points bench/stdio_convert; do
    [ -x "$build_dir/$program" ] || { echo "compare.sh: $build_dir/$program is missing; build first" >&2; exit 1; }
done
mkdir -p "$work"

# The same lines from every contender: preamble, one BOX line per point with
# the corners x-5, y-5, x+5, y+5 in "%.5f", postamble; all lines end in CR LF.
pre='ECOFF\r\nSAVESETTINGS\r\nSELSAVE\r\nFSTYLE solid\r\nLWIDTH 0\r\nCOLOR 72\r\n'
post='SELREST\r\nGETSETTINGS\r\nECON\r\n'
awk_program='BEGIN { printf "'$pre'" }
NF >= 2 { printf "BOX %.5f,%.5f %.5f,%.5f\r\n", $1 - 5, $2 - 5, $1 + 5, $2 + 5 }
END { printf "'$post'" }'
perl_program='BEGIN { $| = 0; print "'$pre'" }
chomp; my ($x, $y) = split /,/; next unless defined $y;
printf "BOX %.5f,%.5f %.5f,%.5f\r\n", $x - 5, $y - 5, $x + 5, $y + 5;
END { print "'$post'" }'
python_program='import sys
out = sys.stdout.buffer
out.write(b"'$pre'")
for line in sys.stdin.buffer:
    x, sep, y = line.rpartition(b",")
    if sep:
        x = float(x); y = float(y)
        out.write(b"BOX %.5f,%.5f %.5f,%.5f\r\n" % (x - 5, y - 5, x + 5, y + 5))
out.write(b"'$post'")'

contenders=(csv2tav csv2tav-128 bare-128 bare-65536 stdio mawk gawk perl python3)

# The system's Python, not a wrapper that starts one.
python=$(command -v /usr/bin/python3 || command -v python3)

# Runs one contender on $input into $output under /usr/bin/time, which
# writes "<wall seconds> <peak RSS KiB>" of the contender itself to $work/time.
run() {
    local timed=(/usr/bin/time -f "%e %M" -o "$work/time")
    case "$1" in
    csv2tav) "${timed[@]}" "$build_dir/app/csv2tav/csv2tav" -q --decimal-separator . "$input" -o "$output" ;;
    csv2tav-128) "${timed[@]}" "$build_dir/app/csv2tav/csv2tav" -q --decimal-separator . --block-size 128 "$input" -o "$output" ;;
    bare-128) "${timed[@]}" "$build_dir/bench/bare_block_copy" "$input" "$output" "$script_bytes" 128 ;;
    bare-65536) "${timed[@]}" "$build_dir/bench/bare_block_copy" "$input" "$output" "$script_bytes" 65536 ;;
    stdio) "${timed[@]}" "$build_dir/bench/stdio_convert" "$input" "$output" ;;
    mawk | gawk) LC_ALL=C "${timed[@]}" "$1" -F, "$awk_program" "$input" >"$output" ;;
    perl) LC_ALL=C "${timed[@]}" perl -ne "$perl_program" "$input" >"$output" ;;
    python3) "${timed[@]}" "$python" -c "$python_program" <"$input" >"$output" ;;
    esac
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

table="$work/table.md"
{
    echo "| points | contender | median wall s | ratio to csv2tav | peak RSS KiB | output |"
    echo "|---:|---|---:|---:|---:|---|"
} >"$table"

for count in "${counts[@]}"; do
    input="$work/points_$count.csv"
    [ -s "$input" ] || "$build_dir/bench/make_points" "$count" "$input"
    reference="$work/reference_$count.scr"
    output=$reference
    run csv2tav
    [ "$(stat -c %s "$reference")" -gt 0 ] || { echo "compare.sh: csv2tav wrote nothing" >&2; exit 1; }
    script_bytes=$(stat -c %s "$reference")
    declare -A times=() memory=() agreement=()
    for contender in "${contenders[@]}"; do times[$contender]=""; memory[$contender]=0; done
    for ((round = 1; round <= rounds; round++)); do
        for contender in "${contenders[@]}"; do
            output="$work/out_$contender.scr"
            run "$contender"
            read -r seconds kib <"$work/time"
            times[$contender]+="$seconds "
            [ "$kib" -gt "${memory[$contender]}" ] && memory[$contender]=$kib
            if [ "$round" -eq 1 ]; then
                if [[ $contender == bare-* ]]; then
                    agreement[$contender]="(no conversion)"
                elif cmp -s "$output" "$reference"; then
                    agreement[$contender]="identical"
                elif [ "$count" -le 1000000 ]; then
                    differing=$(diff --speed-large-files "$output" "$reference" | grep -c '^>' || true)
                    agreement[$contender]="$differing lines differ"
                else
                    agreement[$contender]="differs"
                fi
            fi
            rm -f "$output"
        done
    done
    base=$(tr ' ' '\n' <<<"${times[csv2tav]}" | grep . | median)
    for contender in "${contenders[@]}"; do
        med=$(tr ' ' '\n' <<<"${times[$contender]}" | grep . | median)
        ratio=$(awk -v a="$med" -v b="$base" 'BEGIN { printf (b > 0) ? "%.2f" : "-", a / b }')
        echo "| $count | $contender | $med | $ratio | ${memory[$contender]} | ${agreement[$contender]} |" >>"$table"
    done
    unset times memory agreement
done
cat "$table"
