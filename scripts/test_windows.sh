#!/usr/bin/env bash
# Cross-builds CSVtoTav for 64-bit Windows with mingw-w64 and runs its tests
# under wine in build-win/ (or $WIN_BUILD_DIR), with the x87's extended type
# that the Windows programs ship with, the window's tests on a virtual X
# server among them; builds the zip and the
# installer and checks them (scripts/check_windows_package.sh); compares
# csv2tav.exe with the Linux build's csv2tav, where there is one, over whole
# runs (scripts/compare_builds.sh). Installs what it needs first. Leaves
# build-win/app/csv2tav/csv2tav.exe and build-win/app/window/CSVtoTav.exe, and the zip and
# the installer in build-win/.
#
# Wine runs in a prefix of its own inside build-win/ (made once, about 10 s),
# with one wine server kept up for all the tests (wine
# programs started side by side can hang while each starts its own).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/ctest_results.sh

bash scripts/setup.sh windows

# Debian keeps wine64 and wineserver in wine's library folder, off PATH.
wine_folder=$(dirname "$(dpkg -L wine64 | grep '/wine64$' | head -n 1)")
wine64=$wine_folder/wine64
wineserver=$wine_folder/wineserver

build_dir=${WIN_BUILD_DIR:-build-win}
mkdir -p "$build_dir"
WINEPREFIX=$(cd "$build_dir" && pwd)/wine-prefix
WINEDEBUG=-all
export WINEPREFIX WINEDEBUG

timed() {
    local what=$1 start=$SECONDS
    shift
    "$@"
    echo "test_windows: $what took $((SECONDS - start)) s"
}

configure_and_build() {
    local dir=$1
    shift
    BUILD_DIR="$dir" bash scripts/build.sh win "$@"
}

# The in-process window tests need an X display under wine, and a window
# manager, without which wine takes two seconds to take a window away.
# (The end-to-end test starts its own.)
start_display() {
    local number=90
    while [ -e "/tmp/.X${number}-lock" ] || [ -e "/tmp/.X11-unix/X${number}" ]; do
        number=$((number + 1))
    done
    Xvfb ":$number" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$number"
    for _ in $(seq 100); do
        xdpyinfo >/dev/null 2>&1 && break
        sleep 0.1
    done
    openbox >/dev/null 2>&1 &
    openbox_pid=$!
    source scripts/x_window.sh
    wait_for_window_manager
}

stop_display() {
    kill "${openbox_pid:-}" "${xvfb_pid:-}" 2>/dev/null || true
}

# A test that fails is run once more, in the open (ctest prints both runs):
# now and then wine fails to start a program at all, with no output and no
# word of why, which says nothing of the program.
run_tests() {
    run_ctest "$1" --repeat until-pass:2
}

make_prefix() {
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        # No Mono or Gecko: nothing here needs them, and asking for them
        # would open a dialog.
        WINEDLLOVERRIDES="mscoree,mshtml=" "$wine64" wineboot --init >/dev/null 2>&1
        "$wineserver" -w
    fi
}

start_wine_server() {
    # -p fails where a server of the prefix runs already: one left over
    # from an earlier run that stopped short.
    if "$wineserver" -k 2>/dev/null; then
        "$wineserver" -w
    fi
    "$wineserver" -p
    "$wine64" cmd /c exit
}

trap '"$wineserver" -k 2>/dev/null || true; stop_display' EXIT

timed "the wine prefix" make_prefix
start_display
start_wine_server

timed "the x87 build" configure_and_build "$build_dir"
timed "the x87 tests, the window's among them" run_tests "$build_dir"
timed "the zip and the installer" env WIN_BUILD_DIR="$build_dir" bash scripts/check_windows_package.sh

# Against the Linux program where scripts/test.sh (or scripts/build.sh) built it.
linux_csv2tav=${BUILD_DIR:-build}/app/csv2tav/csv2tav
compare_with_linux() {
    if [ -x "$linux_csv2tav" ]; then
        timed "$1 against Linux" bash scripts/compare_builds.sh "$linux_csv2tav" "$2"
    else
        echo "test_windows: no $linux_csv2tav to compare csv2tav.exe with (scripts/build.sh builds it)"
    fi
}
compare_with_linux "csv2tav.exe" "$build_dir"
