#!/usr/bin/env bash
# Peak memory of a run over one long point list line, in the default mode
# and in field mode: csv2tav's maximum resident set (GNU time) less that of
# a run over one short line in the same mode, against the line's length N,
# and the run's wall time. The line is held whole (about N) and, where it is
# no number, the message quoting it too (about N more): at most about 2N. In
# field mode only the x and y fields are held (and of a header one name at a
# time), so a line of N commas costs next to nothing, wherever x and y are. A line longer than
# kLongestPointListLine (64 MiB) fails once that much is held, wherever it
# stands, so no line costs more than about 128 MiB; under ulimit -v 120000
# the message is still "Line longer than 67108864 bytes". What is printed
# of a failure stays short however long the quoted text.
#   bash bench/long_line_memory.sh [MIB]      (default 60: N = 60 MiB)
set -euo pipefail
cd "$(dirname "$0")/.."
mib=${1:-60}
bash scripts/build.sh >/dev/null
csv2tav=${BUILD_DIR:-build}/app/csv2tav/csv2tav
if [ ! -x /usr/bin/time ]; then
    echo "long_line_memory: GNU time (/usr/bin/time) is needed" >&2
    exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One line: FIRST, then COUNT bytes BYTE, then TAIL.
line() { { printf '%s' "${4:-}"; head -c "$2" /dev/zero | tr '\0' "$1"; printf '%s' "$3"; } >"$work/points.csv"; }

# Peak resident KiB and wall seconds of a run over points.csv, with the
# given csv2tav options; the bytes written to standard error go to stderr.log.
peak() {
    /usr/bin/time -f '%M %e' -o "$work/time.log" "$csv2tav" --quiet --size 10 --color 72 "$@" "$work/points.csv" \
        -o "$work/boxes.scr" 2>"$work/stderr.log" || true
    tail -n 1 "$work/time.log"
}

fields=(--field-separator ,)
line 1 0 '1,2'
base_default=$(peak | cut -d' ' -f1)
base_window=$(peak --block-size 128 | cut -d' ' -f1)
base_fields=$(peak "${fields[@]}" | cut -d' ' -f1)

n=$((mib * 1024 * 1024))
printf '%-36s %-7s %-9s %-7s %-12s %-6s %-7s %s\n' line mode N blocks "peak - base" "/ N" "wall s" "stderr bytes"
report() {
    local name=$1 mode=$2 length=$3 blocks=$4 base=$5 kib=${6% *} wall=${6#* }
    local extra=$((kib - base))
    printf '%-36s %-7s %-9s %-7s %-12s %-6s %-7s %s\n' "$name" "$mode" "$((length / 1048576)) MiB" "$blocks" \
        "$((extra / 1024)) MiB" "$(awk -v e="$extra" -v n="$length" 'BEGIN { printf "%.2f", e * 1024 / n }')" \
        "$wall" "$(stat -c %s "$work/stderr.log")"
}
line x "$n" ',1'
report "x text not a number" default "$n" 65536 "$base_default" "$(peak)"
report "x text not a number" default "$n" 128 "$base_window" "$(peak --block-size 128)"
report "x text not a number" fields "$n" 65536 "$base_fields" "$(peak "${fields[@]}")"
line ' ' "$n" '1,2'
report "blanks, then a point" default "$n" 65536 "$base_default" "$(peak)"
report "blanks, then a point" default "$n" 128 "$base_window" "$(peak --block-size 128)"
report "blanks, then a point" fields "$n" 65536 "$base_fields" "$(peak "${fields[@]}")"
line , "$n" '' '1,2'
report "a point, then commas" default "$n" 65536 "$base_default" "$(peak)"
report "a point, then commas" fields "$n" 65536 "$base_fields" "$(peak "${fields[@]}")"
long=$((200 * 1024 * 1024))
for first in '' $'1,2\n'; do
    name="longer than the longest line"
    [ -z "$first" ] || name="$name, line 2"
    line x "$long" ',1' "$first"
    report "$name" default "$long" 65536 "$base_default" "$(peak)"
    report "$name" fields "$long" 65536 "$base_fields" "$(peak "${fields[@]}")"
done
# Within 120000 KiB of address space: the same message.
for options in "" "${fields[*]}"; do
    # shellcheck disable=SC2086
    (ulimit -v 120000; "$csv2tav" --quiet $options "$work/points.csv" -o "$work/boxes.scr" 2>&1 | sed "s|$work/||") || true
done
# A header of N bytes of empty names, read with --header and with the
# columns named (the plan reads it, the run only passes over it), and a
# record whose y is its last field, N fields on: a header is read a name at
# a time, and only x and y of a record are kept, so each costs next to
# nothing however many fields it has.
head -c "$n" /dev/zero | tr '\0' , | { printf 'x,y'; cat; printf '\n1,2\n'; } >"$work/points.csv"
report "a header of empty names" fields "$n" 65536 "$base_fields" "$(peak --header)"
report "the same, columns named" fields "$n" 65536 "$base_fields" "$(peak --columns x,y)"
head -c "$n" /dev/zero | tr '\0' , | { printf '1'; cat; printf '2\n'; } >"$work/points.csv"
report "y the last of N fields" fields "$n" 65536 "$base_fields" "$(peak --columns 1,$((n + 1)))"
