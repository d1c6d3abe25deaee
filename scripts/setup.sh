#!/usr/bin/env bash
# Installs on a Debian machine what a set of tasks needs. Does nothing that
# is done.
#   bash scripts/setup.sh run     building the programs and running the window
#   bash scripts/setup.sh [test]  that, and building and running every test,
#                                 benchmark and fuzz target, with the German
#                                 locale the decimal-comma tests use
set -euo pipefail

# The compiler, ccache and CMake, Qt with the translations the window loads at run
# time, the fonts its layout is made for, and gzip for the manual page.
run_packages=(
    cmake ccache g++ make pkg-config
    qt6-base-dev qt6-translations-l10n fonts-dejavu-core fonts-dejavu-extra
    gzip
)
# GoogleTest and Google Benchmark; the locales the German one is made from;
# a virtual X server, window manager and tools to drive and photograph the
# window; Python for the command-line tests; dpkg-dev for the package; the
# programs the benchmarks compare with; Clang and its runtime for the fuzz
# targets; valgrind for the memory benchmarks.
test_packages=(
    googletest libgtest-dev libbenchmark-dev
    locales
    xvfb xauth xdotool openbox x11-utils imagemagick
    python3 dpkg-dev
    mawk gawk perl time
    clang-14 libclang-rt-14-dev valgrind
)

set_name=${1:-test}
case "$set_name" in
    run) packages=("${run_packages[@]}") ;;
    test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
    *)
        echo "usage: scripts/setup.sh [run|test]" >&2
        exit 2
        ;;
esac

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

if [ "${#missing[@]}" -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    as_root apt-get update
    DEBIAN_FRONTEND=noninteractive as_root apt-get install -y --no-install-recommends "${missing[@]}"
fi

if [ "$set_name" = test ] && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    echo "setup: generating the de_DE.UTF-8 locale"
    as_root localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
