#!/usr/bin/env bash
# Checks the two Windows artefacts in dist/ under Wine, each in a fresh Wine
# prefix with nothing on Wine's DLL path, as a person would meet them:
#   the zip: unzipped into a fresh folder, venbrook.exe starts, shows a window,
#     and the screen changes while it runs (the clock ticks);
#   the installer: a silent install (/S) puts the program in
#     %LOCALAPPDATA%\Programs\Venbrook, a shortcut in the user's Start menu and
#     the uninstaller under HKCU's Uninstall key; the installed program starts
#     with its bar and a ticking clock; a second start hands over and exits 0;
#     a quick-start command typed into the setup window lands in
#     %APPDATA%\Venbrook\venbrook.ini with Windows line ends; --autostart on
#     writes the user's Run value; the silent uninstall removes program,
#     shortcut, keys and Run value, and keeps the user's settings.
# Screenshots land in build-win64/dist-check/ to be looked at.
#
# Usage: scripts/windows-dist-check.sh [VERSION]   (default: the build's version)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
win_script_name=windows-dist-check
# shellcheck source=windows-common.sh
source "$here/scripts/windows-common.sh"

build="${VENBROOK_WIN_BUILD_DIR:-$here/build-win64}"
version="${1:-$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt" 2>/dev/null || true)}"
[[ -n $version ]] || win_fail "no version given and none in $build/CMakeCache.txt; run scripts/windows.sh build"
zip="$here/dist/venbrook-$version-win64.zip"
setup="$here/dist/venbrook-$version-win64-setup.exe"
[[ -f $zip && -f $setup ]] || win_fail "$zip or $setup is missing; run scripts/windows.sh build"

win_need_packages wine wine64 xvfb xauth x11-utils openbox imagemagick unzip binutils xdotool
win_need_tool wine wine
win_need_tool xwininfo x11-utils
win_need_tool import imagemagick
win_need_tool unzip unzip
win_need_tool xdotool xdotool

state="$build/dist-check"
rm -rf "$state"
mkdir -p "$state"
trap win_stop_wine_session EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

failures=0
check() { # description command...
    local what=$1
    shift
    if "$@"; then
        echo "ok    $what"
    else
        echo "FAIL  $what"
        failures=$((failures + 1))
    fi
}

fresh_session() { # name
    win_stop_wine_session
    win_start_wine_session "$state/$1" "$state/$1/prefix" 1
    # The artefacts must run with what they carry, as a person starts them:
    # nothing from the build, no platform named for Qt.
    unset WINEPATH WINEQT_QPA_PLATFORM
}

unix_path() { # Windows path -> where it is in the prefix
    winepath -u "$1" 2>/dev/null
}

windows_env() { # NAME -> its value inside Wine
    wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'
}

# The program's mapped windows (Wine gives them the class venbrook.exe).
program_windows() {
    xdotool search --onlyvisible --class venbrook.exe 2>/dev/null || true
}

# True once a window of the program is mapped on the display.
wait_for_window() {
    local deadline=$((SECONDS + 90))
    until [[ -n $(program_windows) ]]; do
        ((SECONDS < deadline)) || return 1
        sleep 0.5
    done
    sleep 3 # let it paint
}

# True once the program shows a window whose title is $1: Qt adds " - Venbrook"
# to a title that does not end with the program's name.
has_title() { # window title
    local name
    name=$(xdotool getwindowname "$1" 2>/dev/null) || return 1
    [[ $name == "$2" || $name == "$2 - Venbrook" ]]
}

wait_for_title() {
    local deadline=$((SECONDS + 60)) id
    while ((SECONDS < deadline)); do
        for id in $(program_windows); do
            has_title "$id" "$1" && return 0
        done
        sleep 0.5
    done
    return 1
}

# Keys typed into the program's window titled $1, as a person types them.
keys_to() { # title keys...
    local title=$1 id
    shift
    for id in $(program_windows); do
        if has_title "$id" "$title"; then
            xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
            # Wine leaves a frameless tool window to itself (override-redirect),
            # which the window manager never activates: it is given the keys.
            local deadline=$((SECONDS + 10))
            until [[ $(xdotool getwindowfocus 2>/dev/null) == "$id" ]]; do
                ((SECONDS < deadline)) || return 1
                xdotool windowfocus --sync "$id" >/dev/null 2>&1 || true
                sleep 0.2
            done
            sleep 0.5
            xdotool "$@"
            return 0
        fi
    done
    return 1
}

ends_within() { # seconds pid: true when it ended in time with 0
    local deadline=$((SECONDS + $1))
    while kill -0 "$2" 2>/dev/null; do
        ((SECONDS < deadline)) || return 1
        sleep 0.2
    done
    wait "$2"
}

every_line_ends_in_crlf() { # file
    [[ -s $1 ]] && ! LC_ALL=C grep -q $'[^\r]$' "$1" && [[ $(tail -c1 "$1" | od -An -c | tr -d ' ') == '\n' ]]
}

screen_changes() { # first second: more than a handful of pixels differ
    local diff
    diff=$(compare -metric AE "$1" "$2" null: 2>&1 || true)
    [[ ${diff%% *} =~ ^[0-9]+$ ]] && ((${diff%% *} > 10))
}

# --- The zip ----------------------------------------------------------------
fresh_session zip
mkdir -p "$state/zip/unzipped"
unzip -q "$zip" -d "$state/zip/unzipped"
program="$state/zip/unzipped/venbrook-$version-win64/venbrook.exe"
check "the zip holds venbrook-$version-win64/venbrook.exe" test -f "$program"
wine "$program" >"$state/zip/venbrook.log" 2>&1 &
check "venbrook.exe from the zip shows a window" wait_for_window
import -window root "$state/zip-1.png"
sleep 2
import -window root "$state/zip-2.png"
check "the screen changes while it runs (the clock)" screen_changes "$state/zip-1.png" "$state/zip-2.png"

# --- The installer ----------------------------------------------------------
fresh_session setup
local_app=$(windows_env LOCALAPPDATA)
app_data=$(windows_env APPDATA)
install_dir=$(unix_path "$local_app\\Programs\\Venbrook")
shortcut=$(unix_path "$app_data\\Microsoft\\Windows\\Start Menu\\Programs\\Venbrook.lnk")
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Venbrook'
# Where the program keeps the user's settings.
settings_file=$(unix_path "$app_data\\Venbrook\\venbrook.ini")
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'

check "the installer runs silently and succeeds" wine "$setup" /S
check "venbrook.exe is in %LOCALAPPDATA%\\Programs\\Venbrook" test -f "$install_dir/venbrook.exe"
check "the shipped skins are beside it" test -f "$install_dir/assets/skins/brook/main.bmp"
check "the windows platform plugin is beside it" test -f "$install_dir/platforms/qwindows.dll"
check "the uninstaller is there" test -f "$install_dir/uninstall.exe"
check "the user's Start menu has Venbrook.lnk" test -f "$shortcut"
check "the shortcut points at the installed program" grep -aqi 'Programs.Venbrook.venbrook\.exe' "$shortcut"
wine reg query "$key" >"$state/setup/uninstall-key.txt" 2>&1 || true
tr -d '\r' <"$state/setup/uninstall-key.txt" >"$state/setup/uninstall-key.clean"
check "the uninstall key names Venbrook" grep -Eq 'DisplayName[[:space:]]+REG_SZ[[:space:]]+Venbrook$' "$state/setup/uninstall-key.clean"
check "the uninstall key names the uninstaller" grep -Eqi 'UninstallString[[:space:]]+REG_SZ[[:space:]]+"C:\\users\\[^\\]+\\AppData\\Local\\Programs\\Venbrook\\uninstall\.exe"' "$state/setup/uninstall-key.clean"
check "the uninstall key names the version" grep -Eq "DisplayVersion[[:space:]]+REG_SZ[[:space:]]+$version\$" "$state/setup/uninstall-key.clean"
check "nothing was written for all users (HKLM)" \
    bash -c '! wine reg query "HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Venbrook" >/dev/null 2>&1'

wine "$install_dir/venbrook.exe" >"$state/setup/venbrook.log" 2>&1 &
first=$!
check "the installed program shows its bar" wait_for_title "Venbrook"
import -window root "$state/installed-1.png"
sleep 2
import -window root "$state/installed-2.png"
check "its clock ticks" screen_changes "$state/installed-1.png" "$state/installed-2.png"

wine "$install_dir/venbrook.exe" >"$state/setup/second.log" 2>&1 &
check "a second start hands over and exits 0" ends_within 60 $!
check "the first program runs on" kill -0 "$first"

# Quick Start (Alt+Q) opens at "Q.S. Setup"; Return opens the setup window at
# the first command box; the typed command and Return save it.
command='C:\Windows\notepad.exe readme.txt'
keys_to "Venbrook" key --clearmodifiers alt+q && sleep 1 && xdotool key Return
check "Q.S. Setup opens from the keyboard" wait_for_title "Venbrook - Quick Start Setup"
keys_to "Venbrook - Quick Start Setup" type --delay 50 "$command" && sleep 0.5
import -window root "$state/setup-typed.png"
xdotool key Return
saved() { grep -aqF "QS1=$command"$'\r' "$settings_file" 2>/dev/null; }
wait_saved() {
    local deadline=$((SECONDS + 20))
    until saved; do
        ((SECONDS < deadline)) || return 1
        sleep 0.5
    done
}
check "the command typed in the setup window lands in %APPDATA%\\Venbrook\\venbrook.ini" wait_saved
check "the settings file has Windows line ends" every_line_ends_in_crlf "$settings_file"
cp "$settings_file" "$state/setup/venbrook.ini" 2>/dev/null || true

check "--autostart on ends with 0" wine "$install_dir/venbrook.exe" --autostart on
wine reg query "$run_key" /v Venbrook 2>/dev/null | tr -d '\r' >"$state/setup/run-key.txt" || true
check "--autostart on writes the Run value, naming the installed program" grep -Eqi \
    'Venbrook[[:space:]]+REG_SZ[[:space:]]+"C:\\users\\[^\\]+\\AppData\\Local\\Programs\\Venbrook\\venbrook\.exe"$' \
    "$state/setup/run-key.txt"
check "--autostart says it is on" bash -c "wine '$install_dir/venbrook.exe' --autostart 2>/dev/null | grep -q '^Autostart is on'"

wine taskkill /f /im venbrook.exe >/dev/null 2>&1 || true
sleep 2

# NSIS's uninstaller copies itself to a temporary folder and returns at once;
# what it removes is watched for.
wine "$install_dir/uninstall.exe" /S >"$state/setup/uninstall.log" 2>&1 || true
gone() {
    local deadline=$((SECONDS + 60))
    while [[ -e $install_dir ]]; do
        ((SECONDS < deadline)) || return 1
        sleep 0.5
    done
}
check "the uninstaller removes the program folder" gone
check "the uninstaller removes the Start-menu shortcut" test ! -e "$shortcut"
check "the uninstaller removes the uninstall key" bash -c "! wine reg query '$key' >/dev/null 2>&1"
check "the uninstaller removes the Run value" bash -c "! wine reg query '$run_key' /v Venbrook >/dev/null 2>&1"
check "the user's settings are kept" saved

echo "screenshots: $state/zip-1.png $state/zip-2.png $state/installed-1.png $state/setup-typed.png"
((failures == 0)) || win_fail "$failures check(s) failed"
echo "all checks passed"
