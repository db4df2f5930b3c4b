#!/usr/bin/env bash
# Installs what Venbrook needs on Debian 12 (when missing), then configures and
# builds it.
# Usage: scripts/setup.sh [--tests|--fuzz] [build-dir] [extra cmake arguments...]
#   --tests  also installs the test tools and builds the tests and benchmarks;
#            without it only what building and running Venbrook need.
#   --fuzz   installs clang and its fuzzer runtime and builds the fuzz targets
#            alone, with sanitizers (scripts/fuzz.sh runs one).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
with_tests=0
with_fuzz=0
if [[ "${1:-}" == --tests ]]; then
    with_tests=1
    shift
elif [[ "${1:-}" == --fuzz ]]; then
    with_fuzz=1
    shift
fi
build="${1:-$here/build}"
shift || true

# Building and running (and packaging: dpkg-shlibdeps comes with build-essential).
packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev
    libsdl2-mixer-dev libpng-dev libxml2-dev libglib2.0-dev timgm6mb-soundfont fonts-dejavu-core
    fonts-dejavu-extra
)
# The tests and benchmarks: a private desktop to drive, tools to look at it,
# sound files to play (sox, and opusenc for Opus), the package checkers, a
# Wayland compositor with XWayland, the accessibility bus with its Python
# reader, which a screen reader uses, and playerctl, which speaks to the
# music player as the desktop's media keys do (MPRIS).
test_packages=(
    libgtest-dev libbenchmark-dev python3
    xvfb xauth openbox xdotool x11-utils x11-apps x11-xserver-utils trayer xclip libxdamage1 imagemagick
    sox libsox-fmt-mp3 opus-tools openssl
    desktop-file-utils appstream lintian file
    weston xwayland qt6-wayland libglib2.0-bin
    at-spi2-core python3-pyatspi dbus-x11 dbus-daemon playerctl
)
# Fuzzing: clang, its libFuzzer and sanitizer runtimes, and the symbolizer
# that turns a finding's stack into file and line.
fuzz_packages=(clang-14 libclang-rt-14-dev llvm-14)
((with_tests)) && packages+=("${test_packages[@]}")
((with_fuzz)) && packages+=("${fuzz_packages[@]}")

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    sudo=""
    [[ $(id -u) -eq 0 ]] || sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if ((with_fuzz)); then
    switches=(-DVENBROOK_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++-14)
elif ((with_tests)); then
    switches=(-DVENBROOK_BUILD_TESTS=ON -DVENBROOK_BUILD_BENCH=ON)
else
    switches=(-DVENBROOK_BUILD_TESTS=OFF -DVENBROOK_BUILD_BENCH=OFF)
fi
cmake -S "$here" -B "$build" -G Ninja "${switches[@]}" "$@"
cmake --build "$build"
