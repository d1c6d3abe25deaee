#!/usr/bin/env bash
# Takes a picture of the window, title bar and frame included, on a virtual
# X server with the openbox window manager, and saves it as docs/window.png.
# Usage: scripts/screenshot.sh [program] (default: build/app/CSVtoTav)
set -euo pipefail
cd "$(dirname "$0")/.."

caption='CSV to Tav by Olv'
program=${1:-${BUILD_DIR:-build}/app/CSVtoTav}
picture=docs/window.png

if [ -z "${CSVTOTAV_SCREENSHOT_INSIDE:-}" ]; then
    for tool in xvfb-run xauth openbox xdotool xwininfo xprop import; do
        command -v "$tool" >/dev/null || { echo "screenshot: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
    done
    [ -x "$program" ] || { echo "screenshot: $program not built (scripts/build.sh)" >&2; exit 1; }
    # xvfb-run picks a free display and stops its server when we return.
    CSVTOTAV_SCREENSHOT_INSIDE=1 exec xvfb-run -a -s "-screen 0 640x400x24" "$0" "$program"
fi

source scripts/x_window.sh

pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

openbox >/dev/null 2>&1 & pids+=($!)
wait_for_window_manager
"$program" & pids+=($!)

window=
for _ in $(seq 100); do
    window=$(xdotool search --name "^${caption}\$" 2>/dev/null | head -n 1) && [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "screenshot: no window captioned '$caption' appeared" >&2; exit 1; }
sleep 1  # let the window manager frame it and the window paint

geometry=$(frame_geometry "$window")
mkdir -p "$(dirname "$picture")"
import -window root -crop "$geometry" +repage "$picture"
echo "screenshot: window at $geometry saved as $picture"
