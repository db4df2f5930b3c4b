#!/usr/bin/env bash
# Runs one fuzz target of fuzz/ for SECONDS (600 unless given), one job.
# Usage: scripts/fuzz.sh NAME [SECONDS]
# Installs clang and its fuzzer runtime when missing and builds the fuzzing
# build (build-fuzz/, or $VENBROOK_FUZZ_BUILD); replays the target's
# regressions; then fuzzes, growing build-fuzz/corpus/NAME from the seeds in
# fuzz/corpus/NAME. An input that breaks the target is written to
# build-fuzz/findings/NAME/; once mended, keep it in fuzz/regressions/NAME/.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
targets() { ls "$here/fuzz/corpus"; }
if [[ $# -lt 1 || ! -d "$here/fuzz/corpus/${1:-}" ]]; then
    echo "usage: scripts/fuzz.sh NAME [SECONDS], NAME one of:" $(targets) >&2
    exit 2
fi
name=$1
seconds=${2:-600}
build="${VENBROOK_FUZZ_BUILD:-$here/build-fuzz}"

"$here/scripts/setup.sh" --fuzz "$build"

fuzzer="$build/fuzz/fuzz_$name"
corpus="$build/corpus/$name"
findings="$build/findings/$name"
mkdir -p "$corpus" "$findings" "$here/fuzz/regressions/$name"
# clang 14's leak checker misreads the thread-local storage of libraries
# loaded later (Qt's image plugins) on Debian 12's glibc and crashes itself
# unless it leaves __tls_get_addr alone.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export QT_QPA_PLATFORM=offscreen

options=(-timeout=10 -malloc_limit_mb=256 -rss_limit_mb=2048 -print_final_stats=1)
[[ -f "$here/fuzz/$name.dict" ]] && options+=("-dict=$here/fuzz/$name.dict")

echo "== replaying fuzz/regressions/$name and fuzz/corpus/$name"
"$fuzzer" -runs=0 "${options[@]}" "$here/fuzz/regressions/$name" "$here/fuzz/corpus/$name"
echo "== fuzzing $name for $seconds s"
exec "$fuzzer" -max_total_time="$seconds" "${options[@]}" -artifact_prefix="$findings/" \
    "$corpus" "$here/fuzz/corpus/$name"
