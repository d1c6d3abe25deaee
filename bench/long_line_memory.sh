#!/usr/bin/env bash
# Peak memory of a run over one long point list line: csv2tav's maximum
# resident set (GNU time) less that of a run over one short line, against the
# line's length N. The line is held whole (about N) and, where it is no
# number, the message quoting it too (about N more): at most about 2N. A line
# longer than kLongestPointListLine (64 MiB) fails once that much is held, so
# no line costs more than about 128 MiB. What is printed of a failure stays
# short however long the quoted text.
#   bash bench/long_line_memory.sh [MIB]      (default 60: N = 60 MiB)
set -euo pipefail
cd "$(dirname "$0")/.."
mib=${1:-60}
bash scripts/build.sh >/dev/null
csv2tav=${BUILD_DIR:-build}/app/csv2tav
if [ ! -x /usr/bin/time ]; then
    echo "long_line_memory: GNU time (/usr/bin/time) is needed" >&2
    exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One line: COUNT bytes BYTE, then TAIL.
line() { { head -c "$2" /dev/zero | tr '\0' "$1"; printf '%s' "$3"; } >"$work/points.csv"; }

# Peak resident KiB of a run over points.csv, with the given csv2tav options;
# the bytes written to standard error go to stderr.log.
peak() {
    /usr/bin/time -f %M -o "$work/time.log" "$csv2tav" --quiet --size 10 --color 72 "$@" "$work/points.csv" \
        -o "$work/boxes.scr" 2>"$work/stderr.log" || true
    tail -n 1 "$work/time.log"
}

line 1 0 '1,2'
base_default=$(peak)
base_window=$(peak --block-size 128)

n=$((mib * 1024 * 1024))
printf '%-32s %-9s %-7s %-14s %-6s %s\n' line N blocks "peak - base" "/ N" "stderr bytes"
report() {
    local name=$1 length=$2 blocks=$3 base=$4 kib=$5
    local extra=$((kib - base))
    printf '%-32s %-9s %-7s %-14s %-6s %s\n' "$name" "$((length / 1048576)) MiB" "$blocks" "$((extra / 1024)) MiB" \
        "$(awk -v e="$extra" -v n="$length" 'BEGIN { printf "%.2f", e * 1024 / n }')" "$(stat -c %s "$work/stderr.log")"
}
line x "$n" ',1'
report "x text not a number" "$n" 65536 "$base_default" "$(peak)"
report "x text not a number" "$n" 128 "$base_window" "$(peak --block-size 128)"
line ' ' "$n" '1,2'
report "blanks, then a point" "$n" 65536 "$base_default" "$(peak)"
report "blanks, then a point" "$n" 128 "$base_window" "$(peak --block-size 128)"
long=$((200 * 1024 * 1024))
line x "$long" ',1'
report "longer than the longest line" "$long" 65536 "$base_default" "$(peak)"
