#!/usr/bin/env bash
# Start-up time, peak memory and idle CPU of Venbrook beside a bare Qt window,
# on a private X server with a window manager. Figures, not a test.
# Usage: bench/startup.sh [build-dir] [runs]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$here/build}" && pwd)"
exec "$here/tests/desktop/with-desktop.sh" python3 "$here/bench/measure_startup.py" \
    "$build/venbrook" "$build/bench/bare_window" "${2:-7}"
