#!/usr/bin/env bash
# End to end: starts the real program on a virtual X server under the
# openbox window manager and drives it with the keyboard and the mouse:
# - the framed window's place and outer size;
# - Tab to the "..." button marks it plainly (a picture check), and Tab on to
#   the create button and Enter, with no names chosen, marks both name boxes
#   in red; a mouse click on it leaves the program and its window alive;
# - names chosen through the file dialogs, for a point list file that does
#   not exist, make the create button show the error box, whose title bar
#   shows its caption whole (a picture check against the same caption in the
#   wide main window), and Enter closes it;
# - Alt+F4 ends the program normally;
# - started in German, the open-file dialog bears its German title.
# With CSVTOTAV_E2E_PICTURES set to a folder, keeps the pictures it took there.
# Exits 77 (skipped) where the X tools are missing.
# Usage: tests/e2e_window.sh path/to/CSVtoTav
set -euo pipefail

caption='CSV to Tav by Olv'
program=$(realpath "$1")

if [ -z "${CSVTOTAV_E2E_INSIDE:-}" ]; then
    for tool in xvfb-run xauth Xvfb xdotool xprop xwininfo openbox import convert; do
        if ! command -v "$tool" >/dev/null; then
            echo "SKIP: $tool is missing (scripts/setup.sh installs it)"
            exit 77
        fi
    done
    # xvfb-run picks a free display and stops its server when we return.
    CSVTOTAV_E2E_INSIDE=1 exec xvfb-run -a -s "-screen 0 640x400x24" bash "$0" "$program"
fi

source "$(dirname "$0")/../scripts/x_window.sh"

work=$(mktemp -d)
pictures=${CSVTOTAV_E2E_PICTURES:-$work}
mkdir -p "$pictures"
app=
wm=
cleanup() {
    stop_processes $app $wm
    rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; exit 1; }

openbox >/dev/null 2>&1 &
wm=$!
wait_for_window_manager

# Saves the client area of window $1 as the picture $2.
take_picture() { import -window "$1" "$2"; }

# Saves the title bar of window $1's frame as the picture $2.
take_title_bar() {
    local frame top
    frame=$(frame_geometry "$1")
    top=$(xprop -id "$1" _NET_FRAME_EXTENTS | awk -F'[=,]' '{print $4 + 0}')
    import -window root -crop "${frame%%x*}x${top}+${frame#*+}" +repage "$2"
}

# Pixels of picture $1 (within the crop WxH+X+Y $2, when given) bright in
# every channel: a white caption on the title bar's colour, the white of an
# icon or a button.
white_pixels() {
    convert "$1" ${2:+-crop "$2" +repage} txt:- |
        awk -F'[(),]' 'NR > 1 && $3 >= 235 && $4 >= 235 && $5 >= 235 {n++} END {print n + 0}'
}

# Starts the program with the environment assignments given, and sets $app
# and $window.
start_program() {
    env "$@" "$program" &
    app=$!
    window=$(wait_for_window "$caption")
    [ -n "$window" ] || fail "no window captioned '$caption' appeared"
    echo "found window $window"
}

# Closes the window with Alt+F4 and expects the program to end normally.
close_program() {
    close_window_program "$window" "$app"
    app=
}

# In English, whatever language the caller's environment chose.
start_program LANGUAGE= LC_ALL=C.UTF-8

# ---- Place and size ----

# Framed by the window manager, the window opens at 192,107 with an outer
# size of 379x152.
# The window settles its size once the window manager has told it the frame's.
for _ in $(seq 30); do
    geometry=$(frame_geometry "$window")
    [ "$geometry" = "379x152+192+107" ] && break
    sleep 0.1
done
echo "window frame at $geometry"
[ "$geometry" = "379x152+192+107" ] || fail "the window's frame is not 379x152+192+107"

# ---- Keyboard ----

# The focus starts in the first name box; one Tab gives it to the first "..."
# button, which must then look plainly different: a mark of strong contrast
# along at least half its edge (33 + 17 pixels), not a faint border.
xdotool windowactivate --sync "$window"
sleep 0.3
button1=33x17+328+16
take_picture "$window" "$pictures/window-start.png"
convert "$pictures/window-start.png" -crop $button1 +repage "$work/plain.png"
xdotool key Tab
# Pixels whose brightness changed by at least half the scale; retaken while
# the window may still be painting.
for _ in $(seq 20); do
    sleep 0.2
    take_picture "$window" "$pictures/window-focus-on-button1.png"
    convert "$pictures/window-focus-on-button1.png" -crop $button1 +repage "$work/focused.png"
    changed=$(convert "$work/plain.png" "$work/focused.png" -colorspace Gray -compose difference -composite \
        -threshold 49.9% -format '%[fx:round(mean*w*h)]' info:)
    [ "$changed" -ge 50 ] && break
done
echo "pixels of the first \"...\" button changed strongly by the focus: $changed"
[ "$changed" -ge 50 ] || fail "the focused button does not stand out"

# Three Tabs on, the create button has the focus; Enter presses it, and with
# no names chosen both name boxes show their red mark.
xdotool key Tab Tab Tab Return
for _ in $(seq 20); do
    sleep 0.2
    kill -0 "$app" 2>/dev/null || fail "the program ended after Enter"
    take_picture "$window" "$pictures/window-marked.png"
    # Anti-aliased red text on white: full red, equal and low green and blue.
    red=$(convert "$pictures/window-marked.png" -crop 241x45+80+14 +repage txt:- |
        awk -F'[(),]' 'NR > 1 && $3 >= 250 && $4 == $5 && $4 < 128 {n++} END {print n + 0}')
    [ "$red" -gt 20 ] && break
done
echo "red pixels in the name boxes: $red"
[ "$red" -gt 20 ] || fail "Enter on the create button left no red mark"

# ---- Mouse ----

# The create button's middle, in the window's client area.
xdotool mousemove --window "$window" 184 108 click 1
sleep 1
kill -0 "$app" 2>/dev/null || fail "the program ended after the click"
[ "$(wait_for_window "$caption")" = "$window" ] || fail "the window is gone after the click"

# ---- Error box ----

# Presses the "..." button at $2,$3, waits for the dialog titled $1, types
# the name $4 into it and confirms it.
choose_file() {
    local dialog_title=$1 x=$2 y=$3 name=$4 dialog
    xdotool mousemove --window "$window" "$x" "$y" click 1
    dialog=$(wait_for_window "$dialog_title")
    [ -n "$dialog" ] || fail "no dialog '$dialog_title' appeared"
    sleep 0.5
    xdotool type --delay 2 "$name"
    xdotool key Return
    wait_for_window_gone "$dialog_title" || fail "the dialog '$dialog_title' stayed open"
}
choose_file "Open" 344 24 "$work/missing.csv"
choose_file "Save As" 344 48 "$work/out.scr"

# The caption the error box bears, as openbox draws it in the wide main
# window: the white pixels of its title bar less those of the same title bar
# with a blank caption (openbox frames the box, too, with the icon and three
# buttons).
title=Csvtotav
xdotool set_window --name "$title" "$window"
sleep 0.5
take_title_bar "$window" "$pictures/title-bar-wide.png"
xdotool set_window --name " " "$window"
sleep 0.5
take_title_bar "$window" "$pictures/title-bar-empty.png"
xdotool set_window --name "$caption" "$window"
wide=$(white_pixels "$pictures/title-bar-wide.png")
empty=$(white_pixels "$pictures/title-bar-empty.png")
echo "white pixels of '$title' drawn in the main window's title bar: $((wide - empty))"
[ $((wide - empty)) -gt 50 ] || fail "the caption's pixels cannot be told from the title bar's"

xdotool mousemove --window "$window" 184 108 click 1
box=$(wait_for_window "$title")
[ -n "$box" ] || fail "no error box captioned '$title' appeared"
# The box is drawn once openbox has framed and placed it on the screen; on
# a busy machine that can take seconds.
placed=
for _ in $(seq 150); do
    sleep 0.2
    geometry=$(frame_geometry "$box")
    case "$geometry" in *+-*) ;; *) [ "$geometry" = "${previous:-}" ] && placed=yes && break ;; esac
    previous=$geometry
done
sleep 0.3
echo "error box frame at $geometry"
[ -n "$placed" ] || fail "the window manager did not place the error box"
save_framed_picture "$box" "$pictures/error-box.png"
take_title_bar "$box" "$pictures/title-bar-box.png"
shown=$(white_pixels "$pictures/title-bar-box.png")
echo "white pixels of the caption in the error box's title bar: $((shown - empty))"
# Cut short, the caption loses letters to a narrower "...".
[ "$shown" -ge $((wide - 8)) ] || fail "the error box's title bar cuts its caption short"

# The OK button has the focus: Enter closes the box.
xdotool key Return
wait_for_window_gone "$title" || fail "Enter left the error box open"
kill -0 "$app" 2>/dev/null || fail "the program ended after the error box"

close_program

# ---- Language ----

if locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    start_program LANGUAGE= LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8
    xdotool mousemove --window "$window" 344 24 click 1
    dialog=$(wait_for_window "Öffnen")
    [ -n "$dialog" ] || fail "in German, no open-file dialog titled 'Öffnen' appeared"
    echo "in German, the open-file dialog is titled 'Öffnen'"
    xdotool key Escape
    wait_for_window_gone "Öffnen" || fail "Esc left the open-file dialog open"
    close_program
else
    echo "note: the de_DE.UTF-8 locale is missing, the German dialog is not checked"
fi
echo "PASS"
