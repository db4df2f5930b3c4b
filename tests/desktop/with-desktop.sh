#!/usr/bin/env bash
# Runs a command on a private X server (Xvfb) with the openbox window manager,
# as a person's desktop would be. Usage: with-desktop.sh command [args...]
set -uo pipefail

fifo_dir="$(mktemp -d)"
xvfb=""
wm=""
child=""
cleanup() {
    [[ -n "$child" ]] && kill "$child" 2>/dev/null
    [[ -n "$wm" ]] && kill "$wm" 2>/dev/null
    [[ -n "$xvfb" ]] && kill "$xvfb" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$fifo_dir"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

mkfifo "$fifo_dir/displayfd"
exec 5<> "$fifo_dir/displayfd"
Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp > "$fifo_dir/xvfb.log" 2>&1 &
xvfb=$!
# Xvfb writes its display number once it accepts clients; a loaded machine
# can take a while.
display=""
deadline=$((SECONDS + 60))
while [[ -z "$display" && $SECONDS -lt $deadline ]] && kill -0 "$xvfb" 2>/dev/null; do
    read -r -t 0.2 display <&5
done
if [[ -z "$display" ]]; then
    echo "Xvfb did not start" >&2
    cat "$fifo_dir/xvfb.log" >&2
    exit 1
fi
export DISPLAY=":$display"
export QT_QPA_PLATFORM=xcb
openbox --sm-disable > "$fifo_dir/openbox.log" 2>&1 &
wm=$!
# Wait until the window manager owns the screen.
deadline=$((SECONDS + 60))
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
    if [[ $SECONDS -ge $deadline ]] || ! kill -0 "$wm" 2>/dev/null; then
        echo "openbox did not start" >&2
        cat "$fifo_dir/openbox.log" >&2
        exit 1
    fi
    sleep 0.1
done

# In the background, so that a TERM from a test runner's timeout ends it too.
"$@" &
child=$!
wait "$child"
status=$?
child=""
exit "$status"
