#!/usr/bin/env bash
# Every whole-program figure in one run, on a private X server with openbox:
# start-up, peak memory and idle CPU of Venbrook beside a bare Qt 6 frameless
# window and xclock; idle CPU with a docked player and the music setup window
# open; the planner's 30,000 lines, a music folder of 10,000 files and a 5 MB
# news page. Figures, not a test. Usage: bench/peers.sh [build-dir] [runs]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$here/build}" && pwd)"
runs="${2:-7}"

inner="$(mktemp)"
trap 'rm -f "$inner"' EXIT
cat > "$inner" <<INNER
set -e
echo "== Start-up, peak memory, idle CPU (main bar only)"
python3 "$here/bench/measure_startup.py" "$build/venbrook" "$build/bench/bare_window" "$runs" \
    "xclock=xclock -digital -strftime %H:%M:%S -update 1"
echo
echo "== Idle CPU with the main bar, a docked player and the music setup window open"
SDL_AUDIODRIVER=dummy "$build/bench/bench_music_idle"
echo
echo "== Planner 30,000 lines, music folder of 10,000 files, 5 MB news page"
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy QT_LOGGING_RULES='default.warning=false'
"$build/bench/bench_planner" --benchmark_min_time=0.2
"$build/bench/bench_music" --benchmark_min_time=0.2
"$build/bench/bench_webnews"
INNER
exec "$here/tests/desktop/with-desktop.sh" bash "$inner"
