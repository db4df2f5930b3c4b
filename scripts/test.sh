#!/usr/bin/env bash
# Sets everything up, builds Venbrook with its tests and runs them all.
# VENBROOK_SANITIZE=1 runs the suite in an address/undefined-behaviour sanitizer build.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

if [[ "${VENBROOK_SANITIZE:-0}" == 1 ]]; then
    build="$here/build-asan"
    "$here/scripts/setup.sh" --tests "$build" -DVENBROOK_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug \
        -DVENBROOK_WERROR=ON || exit 1
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
    export LSAN_OPTIONS="suppressions=$here/tests/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
else
    build="$here/build"
    "$here/scripts/setup.sh" --tests "$build" -DVENBROOK_WERROR=ON || exit 1
fi

# ctest's own report of what ran, rather than its printed summary.
report="$(mktemp --suffix=.xml)"
trap 'rm -f "$report"' EXIT
ctest --test-dir "$build" --output-on-failure --timeout 300 --output-junit "$report" "$@"
status=$?
"$here/scripts/test_totals.py" "$report" || status=1
exit "$status"
