#!/usr/bin/env bash
# Builds the Windows zip and installer from a finished Windows build folder
# ($WIN_BUILD_DIR, or build-win) and checks what they hold: both programs,
# which import system DLLs only and run; the text manual; the README. The
# installer is run silently under wine into a folder of its own, checked
# (files, Start-menu entries, the uninstall entry, a working csv2tav), and
# uninstalled silently again. Called by scripts/test_windows.sh, with wine's
# prefix and server up.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$(realpath "${WIN_BUILD_DIR:-build-win}")
wine=$build_dir/run-emulated

fail() { echo "check_windows_package: $*" >&2; exit 1; }

log=$(cd "$build_dir" && cpack -G "ZIP;NSIS" 2>&1) || { echo "$log" >&2; fail "cpack failed"; }
zip=$(ls -t "$build_dir"/csvtotav-*-win64.zip | head -n 1)
installer=${zip%.zip}.exe
[ -f "$zip" ] || fail "no zip was built"
[ -f "$installer" ] || fail "no installer was built"
top=$(basename "$zip" .zip)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# ---- The zip ----

listed=$(unzip -Z1 "$zip" | sort | tr '\n' ' ')
expected="$top/CSVtoTav.exe $top/README.md $top/csv2tav.exe $top/csv2tav.txt "
[ "$listed" = "$expected" ] || fail "$(basename "$zip") holds: $listed"
unzip -q "$zip" -d "$scratch"
unpacked=$scratch/$top

# Linked statically: no C++ runtime, libgcc or winpthread DLL to ship.
for program in CSVtoTav.exe csv2tav.exe; do
    dlls=$(x86_64-w64-mingw32-objdump -p "$unpacked/$program" | sed -n 's/^\s*DLL Name: //p' | tr '\n' ' ')
    case " $dlls" in *" lib"*) fail "$program needs a DLL that Windows lacks: $dlls" ;; esac
done
grep -q '^NAME' "$unpacked/csv2tav.txt" || fail "csv2tav.txt is not the manual"
# The Windows manual: CR LF line ends, and Windows' facts where Unix's differ.
manual=$unpacked/csv2tav.txt
[ "$(grep -c $'\r$' "$manual")" = "$(wc -l < "$manual")" ] || fail "csv2tav.txt has lines that do not end in CR LF"
# Its words as one line, since a phrase may wrap anywhere.
words=$(tr -s ' \r\n' '   ' < "$manual")
for fact in "regional setting" "Ctrl+C" "csv2tav NUL -o NUL" 'data\points.csv' "/?"; do
    grep -q -F -- "$fact" <<< "$words" || fail "csv2tav.txt does not say $fact"
done
for unix in /dev/ SIGINT SIGTERM ulimit "numeric locale"; do
    ! grep -q -F -- "$unix" <<< "$words" || fail "csv2tav.txt speaks of Unix: $(grep -m 1 -F -- "$unix" "$manual")"
done
grep -q '^# CSVtoTav' "$unpacked/README.md" || fail "README.md is not the README"
printf '100,50\n' | "$wine" "$unpacked/csv2tav.exe" --decimal-separator . - -o - |
    grep -q '^BOX 95.00000,45.00000 105.00000,55.00000' || fail "the zip's csv2tav does not convert"

# ---- The installer: install, look, uninstall ----

folder="C:\\csvtotav-check-$$"
unix_folder=$("$wine" winepath -u "$folder" | tr -d '\r')
menu=$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs/CSVtoTav
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\CSVtoTav'

environment_key='HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment'
machine_path() {
    "$wine" reg query "$environment_key" /v PATH | tr -d '\r' | sed -n 's/^ *PATH  *REG_EXPAND_SZ  *//p'
}
# The install is for all users, as one by an administrator is: its folder
# goes into the machine's PATH. An entry that the folder's name begins is
# another folder, which the uninstaller must leave where it is.
original_path=$(machine_path)
[ -n "$original_path" ] || fail "no PATH of type REG_EXPAND_SZ in $environment_key"
restore_path() { "$wine" reg add "$environment_key" /v PATH /t REG_EXPAND_SZ /d "$original_path" /f >/dev/null; }
trap 'restore_path; rm -rf "$scratch"' EXIT
path_before="$original_path;$folder-old"
"$wine" reg add "$environment_key" /v PATH /t REG_EXPAND_SZ /d "$path_before" /f >/dev/null

# Installs silently, with the options given after the first argument,
# checks the folder, the Start-menu entries, the uninstall entry and that
# PATH is the first argument, and uninstalls: PATH must then be as before.
install_and_uninstall() {
    local path_installed=$1
    shift
    "$wine" "$installer" /S "$@" "/D=$folder" || fail "the silent install $* failed"
    for file in CSVtoTav.exe csv2tav.exe csv2tav.txt README.md Uninstall.exe; do
        [ -f "$unix_folder/$file" ] || fail "the installer left out $file"
    done
    cmp -s "$unix_folder/csv2tav.txt" "$manual" || fail "the installer's csv2tav.txt is not the zip's"
    for link in CSVtoTav.lnk "csv2tav manual.lnk" Uninstall.lnk; do
        [ -f "$menu/$link" ] || fail "no Start-menu entry $link"
    done
    "$wine" reg query "$uninstall_key" | grep -q 'UninstallString' || fail "no uninstall entry"
    "$wine" "$unix_folder/csv2tav.exe" --version | grep -q '^csv2tav [0-9]' || fail "the installed csv2tav does not run"
    [ "$(machine_path)" = "$path_installed" ] || fail "the install $* made PATH $(machine_path)"
    if [ "$path_installed" != "$path_before" ]; then
        # A new console reads PATH afresh, as one started from the Start menu does.
        "$wine" cmd /c csv2tav --version | grep -q '^csv2tav [0-9]' || fail "a new console does not find csv2tav"
    fi

    # The uninstaller copies itself away and returns at once; it is done when
    # the folder and the Start-menu entries are gone (it takes the folder
    # first, so the folder alone says too early).
    "$wine" "$folder\\Uninstall.exe" /S || fail "the silent uninstall failed"
    for _ in $(seq 100); do
        [ -e "$unix_folder" ] || [ -e "$menu" ] || break
        sleep 0.2
    done
    [ ! -e "$unix_folder" ] || fail "the uninstaller left $unix_folder"
    [ ! -e "$menu" ] || fail "the uninstaller left the Start-menu entries"
    if "$wine" reg query "$uninstall_key" >/dev/null 2>&1; then
        fail "the uninstaller left the uninstall entry"
    fi
    if "$wine" reg query 'HKLM\Software\CSVtoTav' >/dev/null 2>&1; then
        fail "the uninstaller left the key HKLM\\Software\\CSVtoTav"
    fi
    [ "$(machine_path)" = "$path_before" ] || fail "the uninstall $* left PATH $(machine_path)"
}
install_and_uninstall "$path_before;$folder"
# The way to keep PATH as it is.
install_and_uninstall "$path_before" /NOPATH
# A PATH longer than the installer's texts (1024 characters) is left alone,
# not cut.
path_before="$original_path;C:\\$(printf 'x%.0s' $(seq 1100))"
"$wine" reg add "$environment_key" /v PATH /t REG_EXPAND_SZ /d "$path_before" /f >/dev/null
install_and_uninstall "$path_before"

echo "check_windows_package: $(basename "$zip") and $(basename "$installer") are complete"
