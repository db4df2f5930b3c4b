#!/usr/bin/env bash
# Builds the Debian package from a build folder into a temporary folder and
# checks it with the tools made for it.
#   check_package.sh BUILD-DIR lint      what it holds; desktop-file-validate,
#                                        appstreamcli and lintian (no E: line)
#   check_package.sh BUILD-DIR install   installs it with apt-get, runs the
#                                        program, removes it and checks nothing
#                                        is left (root only; skipped, exit 77,
#                                        where that cannot be done safely);
#                                        runs under tests/desktop/with-desktop.sh
set -uo pipefail

build="$(cd "$1" && pwd)"
mode="$2"
source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
skins=(brook ember)
bitmaps=(main quicksetup qsbrowser qsapps qsnames loadskin musicplayer musicsetup webnews plan planadd)
icon_sizes=(16 22 24 32 48 64 128 256)

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Whether dpkg holds anything of a venbrook package, its configuration included.
present() {
    local status
    status="$(dpkg-query -W -f='${db:Status-Status}' venbrook 2>/dev/null)"
    [[ -n "$status" && "$status" != not-installed ]]
}

if [[ "$mode" == install ]]; then
    # Never disturb a machine's own copy, and only root may install.
    if [[ $(id -u) -ne 0 ]]; then
        echo "skipped: installing the package needs root"
        exit 77
    fi
    if present; then
        echo "skipped: a venbrook package is already installed here; it is left alone"
        exit 77
    fi
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" > "$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack did not build the package"; }
debs=("$work"/venbrook_*.deb)
[[ ${#debs[@]} -eq 1 && -f "${debs[0]}" ]] || fail "cpack made no venbrook_*.deb"
deb="${debs[0]}"
echo "built $(basename "$deb")"

# Every file the package must hold, under /usr.
expected=(
    bin/venbrook
    share/applications/venbrook.desktop
    share/icons/hicolor/scalable/apps/venbrook.svg
    share/metainfo/org.venbrook.venbrook.metainfo.xml
    share/doc/venbrook/copyright
    share/doc/venbrook/changelog.gz
    share/man/man1/venbrook.1.gz
)
for side in "${icon_sizes[@]}"; do
    expected+=("share/icons/hicolor/${side}x${side}/apps/venbrook.png")
done
for skin in "${skins[@]}"; do
    for bitmap in "${bitmaps[@]}"; do
        expected+=("share/venbrook/skins/$skin/$bitmap.bmp")
    done
done

check_files() { # root folder
    local missing=0
    for f in "${expected[@]}"; do
        [[ -f "$1/usr/$f" ]] || { echo "missing: /usr/$f" >&2; missing=1; }
    done
    return "$missing"
}

if [[ "$mode" == lint ]]; then
    dpkg-deb -x "$deb" "$work/root" || fail "dpkg-deb cannot unpack the package"
    check_files "$work/root" || fail "the package lacks files"
    for side in "${icon_sizes[@]}"; do
        size=$(identify -format '%wx%h' "$work/root/usr/share/icons/hicolor/${side}x${side}/apps/venbrook.png")
        [[ "$size" == "${side}x${side}" ]] || fail "the ${side}x${side} icon is $size"
    done
    file "$work/root/usr/bin/venbrook" | grep -q ", stripped" || fail "the program is not stripped"
    dpkg-deb -f "$deb" Depends | grep -q "timgm6mb-soundfont" ||
        fail "the package does not depend on a General MIDI sound font"
    dpkg-deb -f "$deb" Depends | grep -q "fonts-dejavu-extra" ||
        fail "the package does not depend on the font its windows are drawn in"

    # The MIT licence, as each reader looks for it: the copyright file in
    # Debian's machine-readable form (where MIT is called Expat) with the
    # text of LICENSE, and the AppStream file's project licence, its own
    # metadata being CC0.
    copyright="$work/root/usr/share/doc/venbrook/copyright"
    [[ "$(head -1 "$copyright")" == "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ]] ||
        fail "the copyright file is not in the machine-readable format"
    [[ "$(grep '^License:' "$copyright")" == "License: Expat" ]] ||
        fail "the copyright file names another licence than MIT (Expat): $(grep '^License:' "$copyright")"
    diff <(sed -n '/^Permission is hereby granted/,$p' "$source_dir/LICENSE") \
        <(sed -n '/^ Permission is hereby granted/,/^[^ ]/p' "$copyright" | sed 's/^ //; s/^\.$//') ||
        fail "the copyright file's licence text differs from LICENSE"
    head -1 "$source_dir/LICENSE" | grep -qx "MIT License" || fail "LICENSE is not the MIT licence"
    metainfo="$work/root/usr/share/metainfo/org.venbrook.venbrook.metainfo.xml"
    grep -qx "  <project_license>MIT</project_license>" "$metainfo" ||
        fail "the AppStream file does not name MIT as the project's licence"
    grep -qx "  <metadata_license>CC0-1.0</metadata_license>" "$metainfo" ||
        fail "the AppStream file's own licence is not CC0-1.0"

    desktop-file-validate "$work/root/usr/share/applications/venbrook.desktop" ||
        fail "desktop-file-validate"
    appstreamcli validate --no-net "$work/root/usr/share/metainfo/org.venbrook.venbrook.metainfo.xml" ||
        fail "appstreamcli validate"

    lintian --display-level ">=warning" "$deb" > "$work/lintian.log" 2>&1
    grep -v "running with root privileges" "$work/lintian.log"
    ! grep -q "^E: " "$work/lintian.log" || fail "lintian reports errors"
    echo "package checks passed"
    exit 0
fi

[[ "$mode" == install ]] || fail "unknown mode: $mode"
apt_get() {
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=120 -y -q "$@"
}
apt_get install --no-install-recommends "$deb" > "$work/install.log" 2>&1 ||
    { cat "$work/install.log" >&2; fail "apt-get install"; }
installed_ok=1
check_files "" || installed_ok=0
if ldd /usr/bin/venbrook | grep -q "not found"; then
    ldd /usr/bin/venbrook >&2
    installed_ok=0
fi
config="$work/config"
mkdir -p "$config/venbrook"
# Where the program has --version, it prints the package's version.
if grep -q -- "--version" <<<"$(XDG_CONFIG_HOME="$config" QT_QPA_PLATFORM=offscreen \
    timeout 10 /usr/bin/venbrook --help 2>&1)"; then
    out="$(XDG_CONFIG_HOME="$config" QT_QPA_PLATFORM=offscreen timeout 10 /usr/bin/venbrook --version 2>&1)"
    [[ $? -eq 0 && "$out" == *"$(dpkg-query -W -f='${Version}' venbrook)"* ]] ||
        { echo "venbrook --version printed: $out" >&2; installed_ok=0; }
fi

# Started as the menu entry starts it, on a first start (no settings file),
# the bar comes up on the desktop wearing the installed brook skin, found
# beside the installed program.
started_from_menu() {
    local entry=/usr/share/applications/venbrook.desktop exec_line skin pid window
    # The entry's own Exec, not its actions'.
    exec_line="$(sed -n '/^\[Desktop Entry\]/,/^\[/s/^Exec=//p' "$entry")"
    [[ "$(command -v "${exec_line%% *}")" == /usr/bin/venbrook ]] ||
        { echo "the menu entry runs '$exec_line', not the installed program" >&2; return 1; }
    [[ "$(sed -n 's/^Icon=//p' "$entry")" == venbrook ]] || { echo "the menu entry's icon is not venbrook" >&2; return 1; }
    skin=/usr/share/venbrook/skins/brook
    [[ ! -e "$config/venbrook/venbrook.ini" ]] || { echo "a settings file is already there" >&2; return 1; }
    (cd "$work" && XDG_CONFIG_HOME="$config" SDL_AUDIODRIVER=dummy exec $exec_line) &
    pid=$!
    window="$(timeout 30 xdotool search --sync --onlyvisible --pid "$pid" --name '^Venbrook$' | head -1)"
    local shown=1
    if [[ -z "$window" ]]; then
        echo "the installed program showed no window" >&2
    else
        # A spot of the picture beside the controls, on the screen and in the bitmap.
        local want got x y
        want="$(convert "$skin/main.bmp" -crop 1x1+2+40 -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}')"
        eval "$(xdotool getwindowgeometry --shell "$window")"
        local deadline=$((SECONDS + 30))
        while ((SECONDS < deadline)); do
            got="$(import -silent -window root -crop "1x1+$((X + 2))+$((Y + 40))" -depth 8 txt:- |
                grep -o '#[0-9A-F]\{6\}')"
            [[ -n "$want" && "$got" == "$want" ]] && { shown=0; break; }
            sleep 0.2
        done
        [[ $shown -eq 0 ]] || echo "the bar shows $got where the skin has $want" >&2
    fi
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return "$shown"
}
started_from_menu || installed_ok=0

listed="$(dpkg-query -L venbrook)"
apt_get purge venbrook > "$work/remove.log" 2>&1 || { cat "$work/remove.log" >&2; fail "apt-get purge"; }
[[ $installed_ok -eq 1 ]] || fail "the installed package does not work"
! present || fail "venbrook is still installed"
left=0
while read -r path; do
    # Shared folders (/usr/share/icons/...) stay; the package's own files and folders go.
    if [[ -f "$path" || "$path" == /usr/share/venbrook* || "$path" == /usr/share/doc/venbrook* ]] &&
        [[ -e "$path" ]]; then
        echo "left behind: $path" >&2
        left=1
    fi
done <<<"$listed"
[[ $left -eq 0 ]] || fail "removing the package left files behind"
echo "installed, ran and removed cleanly"
