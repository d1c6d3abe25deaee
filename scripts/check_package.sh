#!/usr/bin/env bash
# Builds the Debian package from the build folder, unpacks it into a
# temporary root and checks what it holds. Needs a finished build.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$(realpath "${BUILD_DIR:-build}")

fail() { echo "check_package: $*" >&2; exit 1; }

log=$(cd "$build_dir" && cpack -G DEB 2>&1) || { echo "$log" >&2; fail "cpack failed"; }
architecture=$(sed -n 's/^set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "\(.*\)")$/\1/p' "$build_dir/CPackConfig.cmake")
architecture=${architecture:-$(dpkg --print-architecture)}
package=$(ls -t "$build_dir"/csvtotav_*_"$architecture".deb | head -n 1)
[ -f "$package" ] || fail "no package was built"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$package" "$root"
depends=$(dpkg-deb -f "$package" Depends)

expect() { [ -e "$root/$1" ] || fail "$(basename "$package") lacks /$1"; }
expect usr/bin/csv2tav
expect usr/share/man/man1/csv2tav.1.gz
gzip -t "$root/usr/share/man/man1/csv2tav.1.gz" || fail "the manual page is not a valid gzip file"
# The unpacked program runs and converts, under the build's emulator where
# it is for another processor.
run=()
[ -x "$build_dir/run-emulated" ] && run=("$build_dir/run-emulated")
"${run[@]}" "$root/usr/bin/csv2tav" --version | grep -q '^csv2tav [0-9]' || fail "the packaged csv2tav does not run"
printf '100,50\n' | "${run[@]}" "$root/usr/bin/csv2tav" --decimal-separator . - -o - |
    grep -q '^BOX 95.00000,45.00000 105.00000,55.00000' || fail "the packaged csv2tav does not convert"
case "$depends" in *libc6*) ;; *) fail "Depends lacks libc6: $depends" ;; esac

if [ -x "$build_dir/app/window/CSVtoTav" ]; then
    expect usr/bin/CSVtoTav
    desktop=$(find "$root/usr/share/applications" -name '*.desktop' 2>/dev/null | head -n 1)
    [ -n "$desktop" ] || fail "no desktop entry under /usr/share/applications"
    grep -q '^Exec=CSVtoTav' "$desktop" || fail "the desktop entry does not start CSVtoTav"
    icon=$(sed -n 's/^Icon=//p' "$desktop")
    [ -n "$icon" ] || fail "the desktop entry names no icon"
    icons=$(find "$root/usr/share" -path '*/icons/*' -name "$icon.*" -o -path '*/pixmaps/*' -name "$icon.*")
    [ -n "$icons" ] || fail "no icon file for '$icon'"
    for needed in libqt6widgets6 libqt6gui6 libqt6core6 qt6-qpa-plugins qt6-translations-l10n; do
        case "$depends" in *"$needed"*) ;; *) fail "Depends lacks $needed: $depends" ;; esac
    done
fi
echo "check_package: $(basename "$package") is complete ($depends)"
