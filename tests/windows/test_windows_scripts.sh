#!/usr/bin/env bash
# What the Windows scripts say when something they need is missing: one line
# naming it and how to get it, never a wall of CMake errors. Each case runs
# the real script with the one thing taken away.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# A PATH of everything this machine has but the named programs, and with the
# fakes in $work/fakes in front (Debian's /bin is /usr/bin).
path_without() { # names...
    local bin="$work/bin-$RANDOM" f
    mkdir -p "$bin"
    for f in /usr/local/bin/* /usr/bin/* /usr/sbin/*; do
        local name=${f##*/} skip=0 hidden
        for hidden in "$@"; do [[ $name == "$hidden" ]] && skip=1; done
        ((skip)) || [[ -e $bin/$name ]] || ln -s "$f" "$bin/$name"
    done
    echo "$work/fakes:$bin"
}

# expect NAME 'LINE-PATTERN' command...: exits 1, its last line on stderr
# matches, and it says little else, none of it CMake's.
expect() {
    local name=$1 pattern=$2 err="$work/err" status
    shift 2
    "$@" >"$work/out" 2>"$err"
    status=$?
    local last lines
    last=$(tail -n1 "$err")
    lines=$(wc -l <"$err")
    if ((status == 1)) && [[ $last =~ $pattern ]] && ((lines <= 3)) && ! grep -q "CMake Error" "$err" "$work/out"; then
        echo "ok    $name: $last"
    else
        echo "FAIL  $name (exit $status, $lines lines on stderr):"
        sed 's/^/      /' "$err" | tail -n 20
        failures=$((failures + 1))
    fi
}

mkdir -p "$work/fakes" "$work/empty" "$work/partial"

expect "a missing Qt prefix" "/none is missing; run scripts/windows-toolchain.sh to make it$" \
    env VENBROOK_QT_MINGW_PREFIX="$work/none" "$here/scripts/windows-toolchain.sh" --check
expect "a prefix this script did not make" "/empty has no venbrook-toolchain.stamp .*run scripts/windows-toolchain.sh" \
    env VENBROOK_WIN64_PREFIX="$work/empty" "$here/scripts/windows-toolchain.sh" --check

# A prefix cut short: stamped, but without the files a build needs.
cp /opt/qt6-mingw/venbrook-toolchain.stamp "$work/partial/"
expect "a partial Qt prefix" "partial: .*/partial/lib/cmake/Qt6/Qt6Config.cmake is missing; run scripts/windows-toolchain.sh" \
    env VENBROOK_QT_MINGW_PREFIX="$work/partial" "$here/scripts/windows-toolchain.sh" --check

# A Wine that cannot start (here one that fails at once, as a broken or
# half-installed Wine does).
printf '#!/bin/sh\necho "wine: could not load kernel32.dll, status c0000135" >&2\nexit 1\n' >"$work/fakes/wine"
printf '#!/bin/sh\nexit 0\n' >"$work/fakes/wineserver"
chmod +x "$work/fakes/wine" "$work/fakes/wineserver"
expect "a Wine that cannot start" "Wine cannot start .*wineboot.log.*reinstall the Debian packages wine and wine64" \
    env PATH="$(path_without wine wineserver)" VENBROOK_WIN_BUILD_DIR="$work/build-wine" \
    "$here/scripts/windows.sh" build
rm -f "$work/fakes/wine" "$work/fakes/wineserver"

# No NSIS on PATH (its package said installed, the program gone).
expect "no NSIS" "^windows: makensis is missing; install the Debian package nsis$" \
    env PATH="$(path_without makensis)" VENBROOK_WIN_BUILD_DIR="$work/build-nsis" \
    "$here/scripts/windows.sh" build

((failures == 0)) || { echo "$failures case(s) failed"; exit 1; }
echo "all cases passed"
