#!/usr/bin/env bash
# Builds the Windows zip and installer from a finished Windows build folder
# ($WIN_BUILD_DIR, or build-win) and checks what they hold: both programs,
# which import system DLLs only and run; the text manual; the README. The
# installer is run silently under wine into a folder of its own, checked
# (files, Start-menu entries, the uninstall entry, a working csv2tav, PATH),
# and uninstalled silently again: by default and with /NOPATH, beside a
# PATH entry of the user's in the install folder; into two folders in turn;
# while the installed window runs. Called by scripts/test_windows.sh, with
# wine's prefix and server up and an X display (with a window manager) in
# DISPLAY.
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
[ "$(grep -c $'\r$' "$unpacked/README.md")" = "$(wc -l < "$unpacked/README.md")" ] ||
    fail "README.md has lines that do not end in CR LF"
# Names longer than MAX_PATH, where Windows allows them (wine does anyway).
for program in CSVtoTav.exe csv2tav.exe; do
    grep -a -q '<longPathAware xmlns="[^"]*">true</longPathAware>' "$unpacked/$program" ||
        fail "$program's manifest does not declare longPathAware"
done
printf '100,50\n' | "$wine" "$unpacked/csv2tav.exe" --decimal-separator . - -o - |
    grep -q '^BOX 95.00000,45.00000 105.00000,55.00000' || fail "the zip's csv2tav does not convert"

# ---- The installer: install, look, uninstall ----

folder="C:\\csvtotav-check-$$"
other_folder="C:\\csvtotav-check-$$-other"
unix_folder=$("$wine" winepath -u "$folder" | tr -d '\r')
unix_other_folder=$("$wine" winepath -u "$other_folder" | tr -d '\r')
menu=$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs/CSVtoTav
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\CSVtoTav'

# The script the installer was made from: its own PATH code alone, and its
# own name at the foot of its pages.
script=$build_dir/_CPack_Packages/win64/NSIS/project.nsi
! grep -v '^ *;' "$script" | grep -q -F -e 'Function AddToPath' -e 'Function un.RemoveFromPath' -e '$INSTDIR\bin' ||
    fail "the installer's script has a PATH code other than ours"
grep -q '^ *BrandingText "CSVtoTav [0-9]' "$script" || fail "the installer's pages show the NSIS build's name"
grep -q '"for all users"' "$script" && grep -q '"for me"' "$script" || fail "the options page says not whose PATH"

environment_key='HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment'
machine_path() {
    "$wine" reg query "$environment_key" /v PATH | tr -d '\r' | sed -n 's/^ *PATH  *REG_EXPAND_SZ  *//p'
}
# The install is for all users, as one by an administrator is: its folder
# goes into the machine's PATH. An entry that the folder's name begins is
# another folder, and the folder's own "bin" the user's (tools of their
# own installed there before): the uninstaller must leave both where they
# are.
original_path=$(machine_path)
[ -n "$original_path" ] || fail "no PATH of type REG_EXPAND_SZ in $environment_key"
set_path() { "$wine" reg add "$environment_key" /v PATH /t REG_EXPAND_SZ /d "$1" /f >/dev/null; }
cleanup() {
    set_path "$original_path"
    rm -rf "$scratch" "$unix_folder" "$unix_other_folder"
}
trap cleanup EXIT
path_before="$original_path;$folder-old;$folder\\bin"
set_path "$path_before"
mkdir -p "$unix_folder/bin"
echo "the user's own" > "$unix_folder/bin/tool.bat"

# Checks what an install into the folder $1 left: its files, the Start-menu
# entries, the one uninstall entry, a working csv2tav, and that PATH is $2.
check_installed() {
    local into=$1 unix_into path_installed=$2
    unix_into=$("$wine" winepath -u "$into" | tr -d '\r')
    for file in CSVtoTav.exe csv2tav.exe csv2tav.txt README.md Uninstall.exe; do
        [ -f "$unix_into/$file" ] || fail "the installer left out $file"
    done
    cmp -s "$unix_into/csv2tav.txt" "$manual" || fail "the installer's csv2tav.txt is not the zip's"
    cmp -s "$unix_into/README.md" "$unpacked/README.md" || fail "the installer's README.md is not the zip's"
    for link in CSVtoTav.lnk "csv2tav manual.lnk" Uninstall.lnk; do
        [ -f "$menu/$link" ] || fail "no Start-menu entry $link"
    done
    "$wine" reg query "$uninstall_key" /v UninstallString | tr -d '\r' | grep -q -F "\"$into\\Uninstall.exe\"" ||
        fail "the uninstall entry does not name $into"
    "$wine" "$unix_into/csv2tav.exe" --version | grep -q '^csv2tav [0-9]' || fail "the installed csv2tav does not run"
    [ "$(machine_path)" = "$path_installed" ] || fail "the install into $into made PATH $(machine_path)"
}

# Uninstalls silently from the folder $1 and checks that nothing of the
# install is left and PATH is $path_before. The uninstaller copies itself
# away and returns at once; it is done when the Start-menu entries are
# gone, which it takes last.
uninstall() {
    local from=$1 unix_from
    unix_from=$("$wine" winepath -u "$from" | tr -d '\r')
    "$wine" "$from\\Uninstall.exe" /S || fail "the silent uninstall failed"
    for _ in $(seq 100); do
        [ -e "$menu" ] || break
        sleep 0.2
    done
    [ ! -e "$menu" ] || fail "the uninstaller left the Start-menu entries"
    if [ "$from" = "$folder" ]; then
        [ "$(ls -A "$unix_from")" = bin ] || fail "the uninstaller left in $from: $(ls -A "$unix_from")"
        [ -f "$unix_from/bin/tool.bat" ] || fail "the uninstaller took the user's bin\\tool.bat"
    else
        [ ! -e "$unix_from" ] || fail "the uninstaller left $unix_from"
    fi
    if "$wine" reg query "$uninstall_key" >/dev/null 2>&1; then
        fail "the uninstaller left the uninstall entry"
    fi
    if "$wine" reg query 'HKLM\Software\CSVtoTav' >/dev/null 2>&1; then
        fail "the uninstaller left the key HKLM\\Software\\CSVtoTav"
    fi
    [ "$(machine_path)" = "$path_before" ] || fail "the uninstall from $from left PATH $(machine_path)"
}

# Added by default, and found by a new console, which reads PATH afresh as
# one started from the Start menu does.
"$wine" "$installer" /S "/D=$folder" || fail "the silent install failed"
check_installed "$folder" "$path_before;$folder"
"$wine" cmd /c csv2tav --version | grep -q '^csv2tav [0-9]' || fail "a new console does not find csv2tav"
uninstall "$folder"
# The way to keep PATH as it is.
"$wine" "$installer" /S /NOPATH "/D=$folder" || fail "the silent install /NOPATH failed"
check_installed "$folder" "$path_before"
uninstall "$folder"

# Two folders in turn: the second install removes the first, entry and all.
"$wine" "$installer" /S "/D=$folder" || fail "the first of two installs failed"
"$wine" "$installer" /S "/D=$other_folder" || fail "the second of two installs failed"
[ "$(ls -A "$unix_folder")" = bin ] || fail "the second install left the first's files: $(ls -A "$unix_folder")"
check_installed "$other_folder" "$path_before;$other_folder"
uninstall "$other_folder"

# An uninstall while the window runs removes nothing, and says so in its
# exit status: "_?=" runs the uninstaller in place and waits for it, so the
# status is its own. Once the window is closed, it removes everything.
"$wine" "$installer" /S "/D=$folder" || fail "the silent install failed"
"$wine" "$unix_folder/CSVtoTav.exe" &
window=$!
for _ in $(seq 100); do
    xdotool search --name 'CSV to Tav' >/dev/null 2>&1 && break
    sleep 0.2
done
xdotool search --name 'CSV to Tav' >/dev/null 2>&1 || fail "the installed window did not open"
status=0
"$wine" "$folder\\Uninstall.exe" /S "_?=$folder" || status=$?
[ "$status" = 2 ] || fail "an uninstall while the window runs gave exit status $status, not 2"
check_installed "$folder" "$path_before;$folder"
kill "$window"
wait "$window" 2>/dev/null || true
uninstall "$folder"

# A PATH longer than the installer's texts (1024 characters) is left alone,
# not cut.
path_before="$original_path;C:\\$(printf 'x%.0s' $(seq 1100))"
set_path "$path_before"
"$wine" "$installer" /S "/D=$folder" || fail "the silent install failed"
check_installed "$folder" "$path_before"
uninstall "$folder"

echo "check_windows_package: $(basename "$zip") and $(basename "$installer") are complete"
