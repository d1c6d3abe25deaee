#!/usr/bin/env bash
# End to end on Windows' own window, under wine on a virtual X server with
# the openbox window manager: the typical use, typed as a person types it.
# Chooses the point list and the box script by typing their names into the
# system's open and save dialogs, creates the script and compares it byte
# for byte with csv2tav's; then a box size that is no number shows the error
# box captioned with the application title, which Enter closes; Alt+F4 ends
# the program with status 0. Exits 77 (skipped) where an X tool is missing.
# Usage: tests/e2e_window_win32.sh RUN_UNDER_WINE CSVtoTav.exe csv2tav.exe WORK
set -euo pipefail

caption='CSV to Tav by Olv'
wine=$1
program=$2
csv2tav=$3
work=$4

if [ -z "${CSVTOTAV_E2E_INSIDE:-}" ]; then
    for tool in xvfb-run xauth Xvfb xdotool xprop xwininfo openbox; do
        if ! command -v "$tool" >/dev/null; then
            echo "SKIP: $tool is missing (scripts/test_windows.sh installs it)"
            exit 77
        fi
    done
    # Wine's desktop process serves the whole prefix on the display its
    # first program started on: a display with a window manager that is
    # given (scripts/test_windows.sh gives one) is the one to use.
    if [ -n "${DISPLAY:-}" ] && xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
        CSVTOTAV_E2E_INSIDE=1 CSVTOTAV_E2E_WM=given exec bash "$0" "$@"
    fi
    CSVTOTAV_E2E_INSIDE=1 exec xvfb-run -a -s "-screen 0 800x600x24" bash "$0" "$@"
fi

source "$(dirname "$0")/../scripts/x_window.sh"

rm -rf "$work"
mkdir -p "$work"
cd "$work"

app=
wm=
trap 'stop_processes $app $wm' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Prints the id of the visible window named exactly $1.
wait_for() {
    local found
    found=$(wait_for_window "$1")
    [ -n "$found" ] || fail "no window named '$1' appeared"
    echo "$found"
}

gone() {
    wait_for_window_gone "$1" || fail "the window named '$1' is still there"
}

# Clicks the middle of a control placed at left, top, width, height in the
# window's client area.
click() {
    xdotool mousemove --window "$window" $(($1 + $3 / 2)) $(($2 + $4 / 2)) click 1
}

# Types a name into the file dialog that has just opened and confirms it.
answer_dialog() {
    local dialog
    dialog=$(wait_for "$1")
    sleep 0.5  # until its name box has the focus
    xdotool type --window "$dialog" --delay 20 "$2"
    xdotool key --window "$dialog" Return
    gone "$1"
    sleep 1  # until the window takes input again
}

for i in $(seq 1 300); do
    printf '%d.%03d,-%d.%d\r\n' $((i * 7919 % 100003)) $((i * 37 % 1000)) "$i" $((i % 10))
done > points.csv

if [ "${CSVTOTAV_E2E_WM:-}" != given ]; then
    openbox >/dev/null 2>&1 &
    wm=$!
    wait_for_window_manager
fi

"$wine" "$program" &
app=$!
window=$(wait_for "$caption")
echo "found window $window"
sleep 1

# Full names: where the dialogs start is their own choice (the folder of
# the last choice, which they remember from one run to the next).
folder=$("$wine" winepath -w "$work" | tr -d '\r')
click 328 16 33 17
answer_dialog Open "$folder\\points.csv"
click 328 40 33 17
answer_dialog 'Save As' "$folder\\boxes"

click 120 96 129 25
for _ in $(seq 100); do
    [ -f boxes.scr ] && break
    sleep 0.1
done
[ -f boxes.scr ] || fail "no boxes.scr after the create button"
"$wine" "$csv2tav" points.csv -o expected.scr || fail "csv2tav failed"
sleep 0.5
cmp boxes.scr expected.scr || fail "the window's script differs from csv2tav's"
echo "the script is csv2tav's, byte for byte ($(wc -c < boxes.scr) bytes)"

# A box size that is no number: the error box, captioned with the title.
click 80 62 41 21
xdotool key --window "$window" End shift+Home
xdotool type --window "$window" "ten"
click 120 96 129 25
wait_for Csvtotav >/dev/null
echo "the error box is up"
sleep 0.5
xdotool key Return  # to the box, which has the focus
gone Csvtotav
kill -0 "$app" 2>/dev/null || fail "the program ended after the error box"

close_window_program "$window" "$app"
app=
echo "PASS"
