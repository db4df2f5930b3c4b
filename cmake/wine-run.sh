#!/usr/bin/env bash
# The Windows build's emulator (CMAKE_CROSSCOMPILING_EMULATOR): runs a program
# the build made, such as the assets tool or a test, under Wine, in the Wine
# session scripts/windows.sh started for the build folder: its own prefix,
# display and wineserver, and the Windows prefixes' DLLs on Wine's search path.
# The session is named by VENBROOK_WINE_SESSION, or found as wine-session.env
# in the current folder or one above it (ninja and ctest run in the build).
set -euo pipefail

session="${VENBROOK_WINE_SESSION:-}"
if [[ -z $session ]]; then
    dir=$PWD
    while [[ $dir != / && ! -f $dir/wine-session.env ]]; do
        dir=$(dirname "$dir")
    done
    [[ -f $dir/wine-session.env ]] && session=$dir/wine-session.env
fi
if [[ -z $session || ! -f $session ]]; then
    echo "wine-run: no Wine session for this build; build and test through scripts/windows.sh" >&2
    exit 1
fi
# shellcheck source=/dev/null
source "$session"
if ! kill -0 "${venbrook_xvfb_pid:-0}" 2>/dev/null; then
    echo "wine-run: the Wine session's display ($DISPLAY) has ended; run scripts/windows.sh again" >&2
    exit 1
fi
# The program's output goes to a file, not straight to whoever runs this: the
# Wine services a program starts (its desktop process, the RPC service)
# inherit its output, and outlive it. Handed a pipe, they would hold ctest
# (or ninja) waiting on it until they end.
out=$(mktemp "${TMPDIR:-/tmp}/wine-run.XXXXXX")
trap 'rm -f "$out"' EXIT
wine "$@" >"$out" 2>&1 </dev/null &
pid=$!
# Shown as it comes, so that a program that hangs has said what it did.
tail -n +1 -f --pid="$pid" "$out"
status=0
wait "$pid" || status=$?
exit "$status"
