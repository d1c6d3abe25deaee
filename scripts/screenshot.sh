#!/usr/bin/env bash
# Takes the pictures of the window in the README, title bar and frame
# included, each on a virtual X server of its own with the openbox window
# manager, the window as it opens:
#   scripts/screenshot.sh            docs/window.png, of build/app/window/CSVtoTav
#   scripts/screenshot.sh windows    docs/window-windows.png, of
#                                    build-win/app/window/CSVtoTav.exe under wine
#   scripts/screenshot.sh PROGRAM    docs/window.png, of PROGRAM
# BUILD_DIR and WIN_BUILD_DIR name other build folders. Under wine, no
# other program of the build's wine prefix may run meanwhile: wine shows
# every window of a prefix on the display its first program started on.
set -euo pipefail
cd "$(dirname "$0")/.."

caption='CSV to Tav by Olv'
if [ "${1:-}" = windows ]; then
    win_build_dir=${WIN_BUILD_DIR:-build-win}
    program=$win_build_dir/app/window/CSVtoTav.exe
    starter=("$win_build_dir/run-emulated")
    picture=docs/window-windows.png
    built_by=scripts/test_windows.sh
else
    program=${1:-${BUILD_DIR:-build}/app/window/CSVtoTav}
    starter=()
    picture=docs/window.png
    built_by=scripts/build.sh
fi

if [ -z "${CSVTOTAV_SCREENSHOT_INSIDE:-}" ]; then
    for tool in xvfb-run xauth openbox xdotool xwininfo xprop import; do
        command -v "$tool" >/dev/null || { echo "screenshot: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
    done
    [ -f "$program" ] || { echo "screenshot: $program not built ($built_by)" >&2; exit 1; }
    # xvfb-run picks a free display and stops its server when we return.
    CSVTOTAV_SCREENSHOT_INSIDE=1 exec xvfb-run -a -s "-screen 0 640x400x24" "$0" "$@"
fi

source scripts/x_window.sh

pids=()
trap 'stop_processes "${pids[@]}"' EXIT

openbox >/dev/null 2>&1 & pids+=($!)
wait_for_window_manager
"${starter[@]}" "$program" & pids+=($!)

window=$(wait_for_window "$caption")
[ -n "$window" ] || { echo "screenshot: no window captioned '$caption' appeared" >&2; exit 1; }
sleep 1  # let the window manager frame it and the window paint

save_framed_picture "$window" "$picture"
echo "screenshot: window at $(frame_geometry "$window") saved as $picture"
