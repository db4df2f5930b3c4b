#!/usr/bin/env bash
# Runs a command on a private X server (Xvfb) with the openbox window manager,
# as a person's desktop would be. Usage: with-desktop.sh command [args...]
set -uo pipefail

fifo_dir="$(mktemp -d)"
mkfifo "$fifo_dir/displayfd"
exec 5<> "$fifo_dir/displayfd"
Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp > "$fifo_dir/xvfb.log" 2>&1 &
xvfb=$!
display=""
for _ in $(seq 100); do
    read -r -t 0.1 display <&5 && break
done
if [[ -z "$display" ]]; then
    echo "Xvfb did not start" >&2
    cat "$fifo_dir/xvfb.log" >&2
    kill "$xvfb" 2>/dev/null
    exit 1
fi
export DISPLAY=":$display"
export QT_QPA_PLATFORM=xcb
openbox --sm-disable > "$fifo_dir/openbox.log" 2>&1 &
wm=$!
# Wait until the window manager owns the screen.
for _ in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
done

"$@"
status=$?

kill "$wm" "$xvfb" 2>/dev/null
wait "$wm" "$xvfb" 2>/dev/null
rm -rf "$fifo_dir"
exit "$status"
