# Shell functions for the scripts that put the window on a virtual X server
# (scripts/screenshot.sh, tests/e2e_window.sh). Sourced, not run.

# Waits until a window manager manages the screen: a window that appears
# before that is never framed.
wait_for_window_manager() {
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.1
    done
}

# Prints WIDTHxHEIGHT+X+Y of the window manager's frame around window $1:
# the window's ancestor just below the root.
frame_geometry() {
    local frame=$1 root parent
    root=$(xwininfo -root | awk '/Window id:/ {print $4}')
    while :; do
        parent=$(xwininfo -tree -id "$frame" | awk '/Parent window id:/ {print $4}')
        [ "$parent" = "$root" ] && break
        frame=$parent
    done
    xwininfo -id "$frame" | awk '
        /Absolute upper-left X:/ {x = $4} /Absolute upper-left Y:/ {y = $4}
        /Width:/ {w = $2} /Height:/ {h = $2}
        END {printf "%dx%d+%d+%d", w, h, x, y}'
}
