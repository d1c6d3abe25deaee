#!/usr/bin/env bash
# End to end: starts the real program on a virtual X server under the
# openbox window manager, finds its window by caption, presses the create
# button with no names chosen, checks that the program lives on, the window
# is still there and the name boxes show their red mark, then closes the
# window with Alt+F4 and expects the program to end normally.
# Also checks the framed window's place and outer size.
# Exits 77 (skipped) where the X tools are missing.
# Usage: tests/e2e_window.sh path/to/CSVtoTav
set -euo pipefail

caption='CSV to Tav by Olv'
program=$1

if [ -z "${CSVTOTAV_E2E_INSIDE:-}" ]; then
    for tool in xvfb-run xauth Xvfb xdotool xprop xwininfo openbox; do
        if ! command -v "$tool" >/dev/null; then
            echo "SKIP: $tool is missing (scripts/setup.sh installs it)"
            exit 77
        fi
    done
    # xvfb-run picks a free display and stops its server when we return.
    CSVTOTAV_E2E_INSIDE=1 exec xvfb-run -a -s "-screen 0 640x400x24" bash "$0" "$program"
fi

source "$(dirname "$0")/../scripts/x_window.sh"

app=
wm=
cleanup() {
    for pid in $app $wm; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
}
trap cleanup EXIT

openbox >/dev/null 2>&1 &
wm=$!
wait_for_window_manager

"$program" &
app=$!

find_window() { xdotool search --onlyvisible --name "^${caption}\$" 2>/dev/null | head -n 1; }

window=
for _ in $(seq 100); do
    window=$(find_window) && [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "FAIL: no window captioned '$caption' appeared"; exit 1; }
echo "found window $window"

# Framed by the window manager, the window opens at 192,107 with an outer
# size of 379x152.
# The window settles its size once the window manager has told it the frame's.
for _ in $(seq 30); do
    geometry=$(frame_geometry "$window")
    [ "$geometry" = "379x152+192+107" ] && break
    sleep 0.1
done
echo "window frame at $geometry"
[ "$geometry" = "379x152+192+107" ] || { echo "FAIL: the window's frame is not 379x152+192+107"; exit 1; }

# The create button's middle, in the window's client area.
xdotool mousemove --window "$window" 184 108 click 1
sleep 1

kill -0 "$app" 2>/dev/null || { echo "FAIL: the program ended after the click"; exit 1; }
[ "$(find_window)" = "$window" ] || { echo "FAIL: the window is gone after the click"; exit 1; }

# With no names chosen the click marks both name boxes in red.
if command -v import >/dev/null; then
    # Anti-aliased red text on white: full red, equal and low green and blue.
    red=$(import -window "$window" png:- | convert png:- -crop 241x45+80+14 +repage txt:- |
        awk -F'[(),]' 'NR > 1 && $3 >= 250 && $4 == $5 && $4 < 128 {n++} END {print n + 0}')
    echo "red pixels in the name boxes: $red"
    [ "$red" -gt 20 ] || { echo "FAIL: the click left no red mark"; exit 1; }
else
    echo "note: ImageMagick missing, the red mark is not checked"
fi

# Closing the window ends the program without asking anything.
xdotool windowactivate --sync "$window" key alt+F4
for _ in $(seq 50); do
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$app" 2>/dev/null; then
    echo "FAIL: the program still runs after its window was closed"
    exit 1
fi
status=0
wait "$app" || status=$?
app=
[ "$status" -eq 0 ] || { echo "FAIL: the program ended with status $status"; exit 1; }
echo "PASS"
