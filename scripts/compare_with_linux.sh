#!/usr/bin/env bash
# csv2tav.exe under wine against the Linux csv2tav, as whole runs: every
# file of the fuzz corpora and a file of 200,000 varied points, as point
# lists in one batch, with "." and "," as separators and at two block sizes.
# The scripts, the messages and the exit status must be the same, byte for
# byte. Called by scripts/test-windows.sh, with wine's prefix and server up.
# Usage: scripts/compare_with_linux.sh LINUX_CSV2TAV WINDOWS_BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
linux=$(realpath "$1")
build_dir=$(realpath "$2")
wine=$build_dir/run-emulated
windows=$build_dir/app/csv2tav.exe

fail() { echo "compare_with_linux: $*" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/points"
count=0
for file in fuzz/corpus/*/*; do
    count=$((count + 1))
    cp "$file" "$work/points/$(printf 'corpus%03d.csv' "$count")"
done
# Varied coordinates: 1 to 12 digits either side of the point, now and then
# an exponent, a blank or a line without a comma.
awk 'BEGIN {
    srand(11)
    for (i = 0; i < 200000; i++) {
        line = ""
        for (k = 0; k < 2; k++) {
            text = (rand() < 0.5 ? "-" : "") int(rand() * 10 ^ (1 + int(rand() * 12))) "."
            digits = 1 + int(rand() * 12)
            for (d = 0; d < digits; d++) text = text int(rand() * 10)
            if (rand() < 0.1) text = text "e" int(rand() * 40 - 20)
            line = line (k ? "," : "") text
        }
        if (rand() < 0.01) line = " " line " "
        if (rand() < 0.01) line = "no comma"
        printf "%s\r\n", line
    }
}' > "$work/points/varied.csv"
names=$(cd "$work/points" && ls)

runs=0
for separator in . ,; do
    for block in 128 65536; do
        for side in linux windows; do
            rm -rf "$work/$side"
            cp -r "$work/points" "$work/$side"
            status=0
            if [ "$side" = linux ]; then
                (cd "$work/$side" && "$linux" --decimal-separator "$separator" --size "7${separator}3" --block-size "$block" \
                    $names) 2> "$work/$side.messages" || status=$?
            else
                (cd "$work/$side" && "$wine" "$windows" --decimal-separator "$separator" --size "7${separator}3" \
                    --block-size "$block" $names) 2> "$work/$side.messages" || status=$?
            fi
            echo "$status" > "$work/$side.status"
        done
        what="separator '$separator', blocks of $block"
        cmp -s "$work/linux.status" "$work/windows.status" ||
            fail "$what: exit status $(cat "$work/linux.status") on Linux, $(cat "$work/windows.status") on Windows"
        cmp "$work/linux.messages" "$work/windows.messages" || fail "$what: the messages differ"
        diff -r -q "$work/linux" "$work/windows" || fail "$what: the scripts differ"
        scripts=$(find "$work/linux" -name '*.scr' | wc -l)
        [ "$scripts" -gt "$count" ] || fail "$what: only $scripts scripts were written"
        runs=$((runs + 1))
    done
done
echo "compare_with_linux: $runs batches of $((count + 1)) point lists: the same scripts, messages and status"
