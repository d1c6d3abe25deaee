#!/usr/bin/env bash
# Installs what building, running and testing need on a Debian machine, and
# the German locale the decimal-comma tests use. Does nothing that is done.
set -euo pipefail

packages=(
    cmake g++ make pkg-config
    googletest libgtest-dev libbenchmark-dev
    qt6-base-dev qt6-translations-l10n fonts-dejavu-core fonts-dejavu-extra
    locales
    xvfb xauth xdotool openbox x11-utils imagemagick
    python3 dpkg-dev gzip
    mawk gawk perl time
    clang-14 libclang-rt-14-dev valgrind
)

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

if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    echo "setup: generating the de_DE.UTF-8 locale"
    as_root localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
