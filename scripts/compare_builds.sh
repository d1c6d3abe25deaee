#!/usr/bin/env bash
# A cross-built csv2tav (csv2tav.exe under wine, csv2tav for another
# processor under qemu-user, or csv2tav.js, WebAssembly, under node) against the build machine's csv2tav, as whole
# runs: every file of the fuzz corpora, and the varied point lists of
# scripts/varied_points.py, in batches with "." and "," as the decimal
# separator, at two block sizes, as bare x,y lines and as fields (the
# corpora's files once more with ";" between fields and columns 2 and 1).
# The scripts, the messages and the exit status must be the same, byte for
# byte; csv2tav.exe's messages show the point lists' texts in the ANSI code
# page, in which a redirected message is written too, and escape less than
# Linux does (a byte that is no UTF-8 is a character there), and end their
# lines in CR LF: its messages are held against Linux's with every escape
# read back as the bytes it stands for, on both sides, and CR LF as LF. Called by scripts/test_windows.sh (with wine's prefix and server up),
# scripts/test_processors.sh and scripts/test_web.sh.
# Usage: scripts/compare_builds.sh REFERENCE_CSV2TAV CROSS_BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
reference=$(realpath "$1")
build_dir=$(realpath "$2")
emulator=$build_dir/run-emulated
cross=$build_dir/app/csv2tav/csv2tav
[ -e "$cross" ] || cross=$build_dir/app/csv2tav/csv2tav.exe
[ -e "$cross" ] || cross=$build_dir/app/csv2tav/csv2tav.js
name=$(basename "$build_dir")

fail() { echo "compare_builds: $name: $*" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# run SIDE OPTIONS... -- NAMES...: one batch on one side, in a fresh copy
# of the batch's point lists.
run() {
    local side=$1 status=0
    shift
    rm -rf "$work/$side"
    cp -r "$work/points" "$work/$side"
    if [ "$side" = reference ]; then
        (cd "$work/$side" && "$reference" "$@") 2> "$work/$side.messages" || status=$?
    else
        (cd "$work/$side" && "$emulator" "$cross" "$@") 2> "$work/$side.messages" || status=$?
    fi
    echo "$status" > "$work/$side.status"
}

# The bytes a message's escapes stand for: \xHH, \t, \n, \r, \\ and
# \u{H...} in UTF-8. A message is shortened once it is shown, so where one
# side shows a byte as a character and the other as a longer escape, the
# two keep different amounts of a long quoted text: of a shortened message
# (one with the elision mark) only what stands around the quotes counts.
unescaped() {
    python3 -c '
import re, sys
def byte(match):
    text = match.group(0)
    if text.startswith(b"\\x"):
        return bytes([int(text[2:], 16)])
    if text.startswith(b"\\u"):
        return chr(int(text[3:-1], 16)).encode("utf-8")
    return {b"\\t": b"\t", b"\\n": b"\n", b"\\r": b"\r", b"\\\\": b"\\"}[text]
lines = open(sys.argv[1], "rb").read().split(b"\n")
lines = [re.sub(rb"\x27.*\x27", b"\x27[shortened]\x27", line) if b"[...]" in line else line for line in lines]
data = b"\n".join(lines)
sys.stdout.buffer.write(re.sub(rb"\\x[0-9A-F]{2}|\\u\{[0-9A-F]{4,6}\}|\\[tnr\\]", byte, data))' "$1"
}
same_messages() {
    if [ "${cross##*.}" = exe ]; then
        # A Windows program's lines end in CR LF: every one must.
        if [ "$(grep -c $'\r$' "$work/cross.messages")" != "$(wc -l < "$work/cross.messages")" ]; then
            echo "compare_builds: a line of csv2tav.exe's messages does not end in CR LF" >&2
            return 1
        fi
        cmp <(unescaped "$work/reference.messages") <(sed 's/\r$//' "$work/cross.messages" | unescaped /dev/stdin)
    else
        cmp "$work/reference.messages" "$work/cross.messages"
    fi
}

batches=0
lines=0
for separator in . ,; do
    rm -rf "$work/points"
    mkdir "$work/points"
    python3 scripts/varied_points.py "$work/points" "$separator"
    count=0
    for file in fuzz/corpus/*/*; do
        count=$((count + 1))
        cp "$file" "$work/points/$(printf 'corpus%03d.dat' "$count")"
    done
    corpus=$(cd "$work/points" && ls ./*.dat)
    plain=$(cd "$work/points" && ls ./*.csv)
    fields=$(cd "$work/points" && ls ./*.txt)
    for block in 128 65536; do
        for mode in plain fields corpus-fields; do
            options=(--decimal-separator "$separator" --size "7${separator}3" --block-size "$block")
            case $mode in
                plain) names="$corpus $plain" ;;
                fields) options+=(--field-separator ";" --header --columns x,y); names=$fields ;;
                corpus-fields) options+=(--field-separator ";" --columns 2,1); names=$corpus ;;
            esac
            # shellcheck disable=SC2086  # the names hold no blanks
            run reference "${options[@]}" $names
            # shellcheck disable=SC2086
            run cross "${options[@]}" $names
            what="separator '$separator', blocks of $block, $mode"
            cmp -s "$work/reference.status" "$work/cross.status" ||
                fail "$what: exit status $(cat "$work/reference.status") here, $(cat "$work/cross.status") there"
            same_messages || fail "$what: the messages differ"
            diff -r -q "$work/reference" "$work/cross" || fail "$what: the scripts differ"
            [ -s "$work/reference.messages" ] || fail "$what: no run failed, so the failures went unchecked"
            boxes=$(cat "$work/reference"/*.scr | grep -c '^BOX ' || true)
            [ "$mode" = corpus-fields ] || [ "$boxes" -gt 1000 ] || fail "$what: only $boxes BOX lines were written"
            lines=$((lines + boxes))
            batches=$((batches + 1))
        done
    done
done
echo "compare_builds: $name: $batches batches, $lines BOX lines: the same scripts, messages and status"
