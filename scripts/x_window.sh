# Shell functions for the scripts that put the window on a virtual X server
# (scripts/screenshot.sh, tests/e2e_window.sh, tests/e2e_window_win32.sh,
# scripts/test_windows.sh). Sourced, not run.

# Waits until a window manager manages the screen: a window that appears
# before that is never framed.
wait_for_window_manager() {
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.1
    done
}

# Prints the id of the visible window named exactly $1 (a name without the
# characters of a regular expression), waiting up to 15 seconds; prints
# nothing if none appears. A program under wine takes seconds to show its
# first window.
wait_for_window() {
    local id
    for _ in $(seq 150); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1) || true
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
}

# Waits up to 10 seconds until no visible window is named exactly $1;
# returns 1 if one still is.
wait_for_window_gone() {
    for _ in $(seq 100); do
        xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    return 1
}

# Closes window $1 with Alt+F4 and waits up to 10 seconds for the program
# started as process $2 to end, with status 0; else fails through the
# sourcing script's own `fail`. A function, not a subshell: only the shell
# that started the program can wait for it.
close_window_program() {
    local window=$1 pid=$2 status=0
    xdotool windowactivate --sync "$window" key alt+F4
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "the program still runs after its window was closed"
    wait "$pid" || status=$?
    [ "$status" -eq 0 ] || fail "the program ended with status $status"
}

# Ends the processes given (none is fine) and waits for each.
stop_processes() {
    local pid
    for pid in "$@"; do kill "$pid" 2>/dev/null || true; done
    for pid in "$@"; do wait "$pid" 2>/dev/null || true; done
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

# Saves window $1 as the picture $2 as a person sees it: with the window
# manager's frame and title bar.
save_framed_picture() {
    mkdir -p "$(dirname "$2")"
    import -window root -crop "$(frame_geometry "$1")" +repage "$2"
}
