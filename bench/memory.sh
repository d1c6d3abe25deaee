#!/usr/bin/env bash
# Memory of a whole generation run, by point count: csv2tav over 1,000 and
# 1,000,000 points under valgrind, with the window's 128-byte blocks.
# Memcheck must find no leak and no error; massif gives the peak heap, which
# must not grow with the number of points (both files stream through their
# buffers, one line held whole). Of the peak, 72,704 bytes are the C++
# runtime's reserve for exceptions, taken at start-up, and 1 MiB the two
# batches of points that csv2tav's second thread writes from.
#   bash bench/memory.sh [POINTS...]        (default: 1000 1000000)
# Valgrind computes x87 arithmetic in double precision, so the digits the
# runs write here are not the tool's; only their memory counts.
set -euo pipefail
cd "$(dirname "$0")/.."
counts=("$@")
if [ "${#counts[@]}" -eq 0 ]; then
    counts=(1000 1000000)
fi
bash scripts/build.sh >/dev/null
csv2tav=${BUILD_DIR:-build}/app/csv2tav/csv2tav
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '%-10s %-12s %-34s %-10s %s\n' points "file bytes" "heap allocations (memcheck)" leaks "peak heap (massif)"
peaks=()
for count in "${counts[@]}"; do
    points="$work/points.csv"  # one name for every count: file names are held on the heap too
    # Lines of one length for every count: the one line held whole is then
    # the same size, and only the number of points differs.
    awk -v n="$count" 'BEGIN { for (i = 0; i < n; i++) printf "%05d.%03d,-%04d.5\r\n", i % 100000, i % 1000, i % 7919 }' >"$points"

    valgrind --tool=memcheck --leak-check=full --show-leak-kinds=all --errors-for-leak-kinds=all \
        --error-exitcode=99 --log-file="$work/memcheck.log" \
        "$csv2tav" --quiet --block-size 128 --size 10 --color 72 "$points" -o "$work/boxes.scr" 2>"$work/stderr.log" || {
        cat "$work/memcheck.log" "$work/stderr.log"
        echo "memory: memcheck failed for $count points" >&2
        exit 1
    }
    usage=$(sed -n 's/.*total heap usage: \(.*\) bytes allocated/\1 bytes/p' "$work/memcheck.log")
    leaks=$(grep -q 'All heap blocks were freed' "$work/memcheck.log" && echo none || echo "SEE LOG")

    valgrind --tool=massif --peak-inaccuracy=0.0 --massif-out-file="$work/massif.out" "$csv2tav" --quiet --block-size 128 --size 10 --color 72 "$points" \
        -o "$work/boxes.scr" 2>/dev/null
    peak=$(awk -F= '/^mem_heap_B=/ { if ($2 > max) max = $2 } END { print max + 0 }' "$work/massif.out")
    peaks+=("$peak")
    printf '%-10s %-12s %-34s %-10s %s bytes\n' "$count" "$(stat -c %s "$points")" "$usage" "$leaks" "$peak"
done

if [ "$(printf '%s\n' "${peaks[@]}" | sort -u | wc -l)" -ne 1 ]; then
    echo "memory: the peak heap differs between the point counts" >&2
    exit 1
fi
