#!/usr/bin/env bash
# Installs on a Debian machine what a set of tasks needs. Does nothing that
# is done.
#   bash scripts/setup.sh run     building the programs and running the window
#   bash scripts/setup.sh [test]  that, and building and running every test,
#                                 benchmark and fuzz target, with the German
#                                 locale the decimal-comma tests use
#   bash scripts/setup.sh windows cross-building for Windows and testing under
#                                 wine, with the installer's tools
#   bash scripts/setup.sh processors
#                                 cross-building for 64-bit ARM and s390x and
#                                 testing under qemu-user, with Debian's arm64
#                                 Qt beside the build machine's (multiarch)
#   bash scripts/setup.sh web     building for WebAssembly with emscripten,
#                                 testing under node and in headless Chromium
set -euo pipefail

# The compiler, ccache and CMake, Qt with the translations the window loads at run
# time, the fonts its layout is made for, gzip for the manual page, fmt
# (header-only) for the shortest digits of the preview's numbers, and
# Unicode's data, from which the build takes the characters messages escape.
run_packages=(
    cmake ccache g++ make pkg-config libfmt-dev unicode-data python3
    qt6-base-dev qt6-translations-l10n fonts-dejavu-core fonts-dejavu-extra
    gzip
)
# GoogleTest and Google Benchmark; the locales the German one is made from;
# a virtual X server, window manager and tools to drive and photograph the
# window; Python for the command-line tests; dpkg-dev for the package; the
# programs the benchmarks compare with; Clang and its runtime for the fuzz
# targets; valgrind for the memory benchmarks; clang-format for the layout
# of the sources.
test_packages=(
    googletest libgtest-dev libbenchmark-dev
    locales
    xvfb xauth xdotool openbox x11-utils imagemagick
    python3 dpkg-dev
    mawk gawk perl time
    clang-14 libclang-rt-14-dev valgrind
    clang-format-14
)

# (Every set has unicode-data and python3: the build needs them.)
# mingw-w64 with the posix thread model (std::thread needs it), wine, the X
# tools the window's tests drive it with, nsis for the installer, and unzip
# and groff to check the zip and write the manual as text.
windows_packages=(
    cmake make ccache python3 libfmt-dev unicode-data
    g++-mingw-w64-x86-64-posix wine wine64 googletest
    xvfb xauth openbox xdotool x11-utils imagemagick fonts-dejavu-core fonts-dejavu-extra
    nsis unzip groff-base
)
# Debian's cross compilers and qemu-user; GoogleTest's sources, which the
# cross builds compile; dpkg-dev for the arm64 package; and the arm64 Qt
# for the window there (the build machine's moc serves both).
processors_packages=(
    cmake make ccache python3 googletest dpkg-dev locales libfmt-dev unicode-data
    qemu-user g++-aarch64-linux-gnu g++-s390x-linux-gnu
    qt6-base-dev:arm64 libgl-dev:arm64 qt6-qpa-plugins:arm64
)
# Debian's emscripten with its prebuilt library cache, node to run what it
# builds (and its modules, which the linker loads), Python and GoogleTest's
# sources for the tests, and Chromium driven by Selenium for the page.
web_packages=(
    cmake make ccache python3 googletest libfmt-dev unicode-data
    emscripten nodejs
    chromium chromium-driver python3-selenium
)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

set_name=${1:-test}
case "$set_name" in
    run) packages=("${run_packages[@]}") ;;
    test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
    windows) packages=("${windows_packages[@]}") ;;
    web) packages=("${web_packages[@]}") ;;
    processors)
        packages=("${processors_packages[@]}")
        if ! dpkg --print-foreign-architectures | grep -qx arm64; then
            echo "setup: adding the arm64 architecture to dpkg"
            as_root dpkg --add-architecture arm64
        fi
        ;;
    *)
        echo "usage: scripts/setup.sh [run|test|windows|processors|web]" >&2
        exit 2
        ;;
esac

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ "${#missing[@]}" -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    as_root apt-get update
    DEBIAN_FRONTEND=noninteractive as_root apt-get install -y --no-install-recommends "${missing[@]}"
fi

# Listed in /etc/locale.gen and made by locale-gen, the Debian way: an
# upgrade of the locales package (which a later set may pull in) makes the
# locale archive anew from that list, and a locale made by localedef alone
# would be gone.
if [ "$set_name" = test ]; then
    if ! grep -q '^de_DE\.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
        echo "setup: listing de_DE.UTF-8 in /etc/locale.gen"
        as_root sed -i 's/^# *\(de_DE\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
        grep -q '^de_DE\.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
        as_root locale-gen
    elif ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
        as_root locale-gen
    fi
fi
