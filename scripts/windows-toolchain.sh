#!/usr/bin/env bash
# Makes the two prefixes the Windows build of Venbrook compiles against, with
# Debian's mingw-w64 (posix threads) and Debian's own source packages:
#   /opt/qt6-mingw  Qt 6.4.2 qtbase (Core, Gui, Widgets, Network with Schannel,
#                   Test; the windows platform plugin, styles, image formats)
#   /opt/win64      libpng, SDL2, SDL2_mixer (WAV, MP3, MIDI through Timidity
#                   and Windows' native MIDI), libxml2, and Debian's zlib1.dll
# When the shared cache (../shared/toolchains/ beside the repository) holds a
# tarball made by this same recipe, it is extracted instead: seconds, not the
# 25 minutes a build from source takes on 2 idle cores.
#
# Each prefix carries a stamp naming what made it: the source package versions,
# the mingw-w64 compiler, the recipe (configure options) and, when it came from
# the cache, the tarball's hash. A prefix whose stamp is not what this script
# would make now, or that lacks a file the build needs, is made again.
#
# Usage: scripts/windows-toolchain.sh          make both prefixes when needed
#        scripts/windows-toolchain.sh --check  only say whether they are usable
#        scripts/windows-toolchain.sh --recipe print the recipe hashes (for a
#                                              new cache's entry below)
#
# Environment:
#   VENBROOK_QT_MINGW_PREFIX        default /opt/qt6-mingw
#   VENBROOK_WIN64_PREFIX           default /opt/win64
#   VENBROOK_WIN_TOOLCHAIN_CACHE    folder holding the cache and SHA256SUMS
#                                   (default ../shared/toolchains); "none" to
#                                   build from source whatever is there
#   VENBROOK_WIN_TOOLCHAIN_WORK     where sources are fetched and built
#                                   (default /var/tmp/venbrook-win-toolchain)
#   VENBROOK_WIN_TOOLCHAIN_JOBS     parallel compile jobs (default: all cores)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
win_script_name=windows-toolchain
# shellcheck source=windows-common.sh
source "$here/scripts/windows-common.sh"

qt_prefix="${VENBROOK_QT_MINGW_PREFIX:-/opt/qt6-mingw}"
win_prefix="${VENBROOK_WIN64_PREFIX:-/opt/win64}"
cache_dir="${VENBROOK_WIN_TOOLCHAIN_CACHE:-$here/../shared/toolchains}"
work="${VENBROOK_WIN_TOOLCHAIN_WORK:-/var/tmp/venbrook-win-toolchain}"
jobs="${VENBROOK_WIN_TOOLCHAIN_JOBS:-$(nproc)}"
stamp_name=venbrook-toolchain.stamp
triplet=x86_64-w64-mingw32
mingw_sysroot=/usr/$triplet
host_cmake_dir=/usr/lib/x86_64-linux-gnu/cmake

mode="make"
case "${1:-}" in
    --check) mode=check ;;
    --recipe) mode=recipe ;;
    "") ;;
    *) win_fail "unknown argument '$1' (use no argument, --check or --recipe)" ;;
esac

# --- The recipe ------------------------------------------------------------
# Everything below that shapes what lands in a prefix goes into its stamp's
# recipe hash, so changing an option rebuilds the prefix.

# Debian's source drops src/3rdparty/wintab, which the windows platform plugin
# includes for tablets: no tablet events. Debian's cross-build patch would
# build androiddeployqt: left out. The rest is what Venbrook uses, no more.
qt_configure=(
    -xplatform win32-g++ -qt-host-path /usr -release -shared
    -no-opengl -no-feature-vulkan
    -qt-libpng -qt-libjpeg -qt-zlib -qt-freetype -qt-harfbuzz -qt-pcre
    -no-icu -no-dbus -no-zstd -no-openssl -schannel
    -no-feature-sql -no-feature-printsupport -no-feature-concurrent -no-feature-xml
    -no-feature-tabletevent -no-feature-androiddeployqt
    -nomake examples -nomake tests
)
# Debian keeps its host Qt's CMake packages in the multiarch folder.
qt_cmake=(-G Ninja -DQT_HOST_PATH_CMAKE_DIR=$host_cmake_dir)

lib_cmake=(-G Ninja -DCMAKE_BUILD_TYPE=Release)
png_cmake=(-DPNG_SHARED=ON -DPNG_STATIC=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF)
# Sound is what Venbrook wants of SDL: no joysticks, haptics, HID devices,
# sensors or battery state. SDL2 does not link for Windows with its video
# subsystem off: that stays on.
sdl_cmake=(
    -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF
    -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF
)
# WAV, MP3 (dr_mp3) and MIDI (Timidity, and Windows' own synthesizer, which
# needs no sound font); nothing else, so nothing else to ship.
mixer_cmake=(
    -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF
    -DSDL2MIXER_WAVE=ON -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF
    -DSDL2MIXER_MIDI=ON -DSDL2MIXER_MIDI_NATIVE=ON -DSDL2MIXER_MIDI_TIMIDITY=ON
    -DSDL2MIXER_MIDI_FLUIDSYNTH=OFF
    -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF
)
# The HTML parser on bytes already in memory: no network (FTP, HTTP), no
# catalogs or modules loaded from elsewhere, no compressed input.
xml_cmake=(
    -DBUILD_SHARED_LIBS=ON -DLIBXML2_WITH_ICONV=OFF -DLIBXML2_WITH_LZMA=OFF
    -DLIBXML2_WITH_ZLIB=OFF -DLIBXML2_WITH_PYTHON=OFF -DLIBXML2_WITH_TESTS=OFF
    -DLIBXML2_WITH_PROGRAMS=OFF -DLIBXML2_WITH_FTP=OFF -DLIBXML2_WITH_HTTP=OFF
    -DLIBXML2_WITH_CATALOG=OFF -DLIBXML2_WITH_DOCB=OFF -DLIBXML2_WITH_DEBUG=OFF
    -DLIBXML2_WITH_MODULES=OFF
)

# The CMake toolchain file both prefixes are built with. Written out of this
# script so that it is part of the recipe; the project's own file
# (cmake/mingw-w64-x86_64.cmake) adds what compiling Venbrook needs.
toolchain_text() {
    cat <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $triplet-gcc-posix)
set(CMAKE_CXX_COMPILER $triplet-g++-posix)
set(CMAKE_RC_COMPILER $triplet-windres)
set(CMAKE_FIND_ROOT_PATH $mingw_sysroot \${VENBROOK_FIND_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF
}

qt_sources=(qt6-base)
win_sources=(libpng1.6 libsdl2 libsdl2-mixer libxml2)

recipe_hash() {
    local which=$1
    {
        toolchain_text
        if [[ $which == qt ]]; then
            printf '%s\n' "${qt_configure[@]}" -- "${qt_cmake[@]}"
        else
            printf '%s\n' "${lib_cmake[@]}" png "${png_cmake[@]}" sdl "${sdl_cmake[@]}" \
                mixer "${mixer_cmake[@]}" xml "${xml_cmake[@]}" zlib libz-mingw-w64
        fi
    } | sha256sum | cut -c1-16
}

# The cache this recipe made, with the sources it was made from (its README).
# When the recipe changes, its hash no longer matches these and the cache is
# passed over for a build from source.
cache_file=win64-prefixes-qt6.4.2-mingw12.tar.zst
cache_recipe_qt=35910751f5fc36ea
cache_recipe_win=f929cd3044269d31
cache_sources_qt="qt6-base 6.4.2+dfsg-10"
cache_sources_win="libpng1.6 1.6.39, libsdl2 2.26.5, libsdl2-mixer 2.6.2, libxml2 2.9.14"
cache_gcc_major=12
cache_host_qt=6.4.2

# --- What must be in a usable prefix ----------------------------------------
qt_needs=(
    lib/cmake/Qt6/Qt6Config.cmake lib/cmake/Qt6Core/Qt6CoreConfig.cmake
    lib/cmake/Qt6Gui/Qt6GuiConfig.cmake lib/cmake/Qt6Widgets/Qt6WidgetsConfig.cmake
    lib/cmake/Qt6Network/Qt6NetworkConfig.cmake lib/cmake/Qt6Test/Qt6TestConfig.cmake
    bin/Qt6Core.dll bin/Qt6Gui.dll bin/Qt6Widgets.dll bin/Qt6Network.dll bin/Qt6Test.dll
    plugins/platforms/qwindows.dll plugins/styles/qwindowsvistastyle.dll
    plugins/tls/qschannelbackend.dll plugins/imageformats/qico.dll
)
win_needs=(
    bin/zlib1.dll bin/libpng16.dll bin/SDL2.dll bin/SDL2_mixer.dll bin/libxml2.dll
    include/png.h include/SDL2/SDL.h include/SDL2/SDL_mixer.h include/libxml2/libxml/HTMLparser.h
    lib/libpng16.dll.a lib/libSDL2.dll.a lib/libSDL2_mixer.dll.a lib/libxml2.dll.a
    lib/cmake/SDL2/SDL2Config.cmake lib/cmake/SDL2_mixer/SDL2_mixerConfig.cmake
)

missing_file() { # prefix files... -> prints the first missing one
    local prefix=$1 f
    shift
    for f in "$@"; do
        [[ -e $prefix/$f ]] || { echo "$prefix/$f"; return 0; }
    done
    return 1
}

# --- Tools ------------------------------------------------------------------
host_tools=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev libz-mingw-w64 qt6-base-dev qt6-base-dev-tools zstd)
source_tools=(dpkg-dev cmake ninja-build perl python3 pkg-config curl ca-certificates)

mingw_gcc_version() {
    dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix 2>/dev/null
}
mingw_gcc_major() {
    $triplet-g++-posix -dumpversion 2>/dev/null | sed 's/[^0-9].*//'
}
host_qt_version() { # Debian version of the host Qt tools, e.g. 6.4.2+dfsg-10
    dpkg-query -W -f='${Version}' qt6-base-dev-tools 2>/dev/null
}
upstream() { local v=${1#*:}; echo "${v%%[+~-]*}"; }

# --- The cache --------------------------------------------------------------
# Whether a prefix from the cache is what this script would make: the same
# recipe, the same compiler and host Qt, and the paths the tarball holds.
cache_fits() {
    [[ $qt_prefix == /opt/qt6-mingw && $win_prefix == /opt/win64 ]] || return 1 # paths inside are absolute
    [[ $(recipe_hash qt) == "$cache_recipe_qt" && $(recipe_hash win) == "$cache_recipe_win" ]] || return 1
    [[ $(mingw_gcc_major) == "$cache_gcc_major" && $(upstream "$(host_qt_version)") == "$cache_host_qt" ]]
}

# Prints the tarball's sha256 when it is present, intact and fits; otherwise
# says nothing and returns 1.
usable_cache() {
    [[ $cache_dir != none ]] || return 1
    [[ $qt_prefix == /opt/qt6-mingw && $win_prefix == /opt/win64 ]] || return 1
    local tarball="$cache_dir/$cache_file" sums="$cache_dir/SHA256SUMS"
    [[ -f $tarball && -f $sums ]] || return 1
    cache_fits || {
        win_note "$cache_file does not fit (another recipe, prefix, mingw-w64 gcc or host Qt than it was made for); not using it"
        return 1
    }
    local want got
    want=$(awk -v f="$cache_file" '$2 == f || $2 == "*" f { print $1 }' "$sums")
    [[ -n $want ]] || { win_note "$sums does not list $cache_file; not using it"; return 1; }
    got=$(sha256sum "$tarball" | cut -d' ' -f1)
    [[ $got == "$want" ]] || { win_note "$tarball does not match its sha256 in SHA256SUMS; not using it"; return 1; }
    echo "$got"
}

# --- Debian sources ---------------------------------------------------------
have_deb_src() {
    [[ -n $(apt-get indextargets --format '$(IDENTIFIER)' 'IDENTIFIER: Sources' 2>/dev/null) ]]
}

# Adds a deb-src entry for every archive and suite the machine installs from,
# then reads the new indexes.
add_deb_src() {
    local list=/etc/apt/sources.list.d/venbrook-deb-src.sources text=""
    if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
        text=$(sed -e 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources)
    fi
    if [[ -f /etc/apt/sources.list ]]; then
        local line
        while read -r line; do
            text+=$'\n\n'"Types: deb-src"$'\n'"URIs: $(awk '{print $2}' <<<"$line")"
            text+=$'\n'"Suites: $(awk '{print $3}' <<<"$line")"$'\n'"Components: $(cut -d' ' -f4- <<<"$line")"
        done < <(grep -E '^deb[[:space:]]+http' /etc/apt/sources.list | sed -e 's/\[[^]]*\]//' -e 's/[[:space:]]\+/ /g')
    fi
    [[ -n $text ]] || win_fail "no Debian archive in /etc/apt to add a deb-src entry for (needed for apt-get source)"
    win_note "adding deb-src entries to $list"
    printf '%s\n' "$text" | win_as_root tee "$list" >/dev/null
    win_as_root apt-get update -qq >/dev/null 2>&1 || win_fail "apt-get update failed after adding $list"
    have_deb_src || win_fail "apt has no source indexes even after adding $list"
}

# Versions of a source package the indexes name, newest first.
index_versions() {
    local sorted=() v i
    while read -r v; do
        for ((i = 0; i < ${#sorted[@]}; i++)); do
            dpkg --compare-versions "$v" gt "${sorted[i]}" && break
        done
        sorted=("${sorted[@]:0:i}" "$v" "${sorted[@]:i}")
    done < <(apt-cache showsrc --only-source "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -u)
    printf '%s\n' "${sorted[@]}"
}

# The version of a source package that would be built: the newest the indexes
# name whose files the archive still serves. The security archive drops a
# version when the next one lands, while a machine's index may still name it;
# then the previous Debian revision is the one to build.
declare -A resolved=()
source_version() {
    local pkg=$1 v uri code
    [[ -n ${resolved[$pkg]:-} ]] && { echo "${resolved[$pkg]}"; return 0; }
    local versions
    versions=$(index_versions "$pkg")
    [[ -n $versions ]] || win_fail "apt knows no source package $pkg (is a deb-src entry for Debian 12 configured?)"
    while read -r v; do
        uri=$(apt-get source --print-uris -qq "$pkg=$v" 2>/dev/null | awk -F"'" '/\.dsc/ { print $2; exit }')
        [[ -n $uri ]] || continue
        code=$(curl -s -o /dev/null -I -w '%{http_code}' --max-time 20 "$uri" || true)
        if [[ $code == 200 || $code == 000 ]]; then # 000: no answer; the download will say so
            resolved[$pkg]=$v
            echo "$v"
            return 0
        fi
        win_note "$pkg $v is named by the index but not served ($code); trying the previous revision"
    done <<<"$versions"
    win_fail "no version of the source package $pkg is served by the archive"
}

# Settles the versions in this shell, so that the stamp names the very
# versions that are fetched.
resolve_sources() { # qt|win
    local pkg list
    if [[ $1 == qt ]]; then list=("${qt_sources[@]}"); else list=("${win_sources[@]}"); fi
    for pkg in "${list[@]}"; do
        source_version "$pkg" >/dev/null
    done
}

sources_line() {
    local pkg out=()
    for pkg in "$@"; do
        out+=("$pkg $(source_version "$pkg")")
    done
    local IFS=,
    echo "${out[*]}" | sed 's/,/, /g'
}

# --- Stamps -----------------------------------------------------------------
# What the stamp of each prefix would say if this script made it now.
want_stamp() { # qt|win  cache-sha|""
    local which=$1 sha=$2 prefix sources gcc hostqt recipe from
    recipe=$(recipe_hash "$which")
    if [[ $which == qt ]]; then prefix=$qt_prefix; else prefix=$win_prefix; fi
    if [[ -n $sha ]]; then
        from="cache $cache_file sha256=$sha"
        if [[ $which == qt ]]; then sources=$cache_sources_qt; else sources=$cache_sources_win; fi
        gcc="gcc $cache_gcc_major (Debian 12 g++-mingw-w64-x86-64-posix)"
        hostqt=$cache_host_qt
    else
        from="source"
        if [[ $which == qt ]]; then
            sources=$(sources_line "${qt_sources[@]}")
        else
            sources=$(sources_line "${win_sources[@]}")", zlib libz-mingw-w64-dev $(dpkg-query -W -f='${Version}' libz-mingw-w64-dev)"
        fi
        gcc="g++-mingw-w64-x86-64-posix $(mingw_gcc_version)"
        hostqt=$(host_qt_version)
    fi
    printf 'prefix=%s\nfrom=%s\nsources=%s\nmingw-gcc=%s\n' "$prefix" "$from" "$sources" "$gcc"
    [[ $which == qt ]] && printf 'host-qt=%s\n' "$hostqt"
    printf 'recipe=%s\n' "$recipe"
    if [[ $which == qt ]]; then
        printf 'options=%s -- %s\n' "${qt_configure[*]}" "${qt_cmake[*]}"
    else
        printf 'options=%s\n' "${lib_cmake[*]} | ${png_cmake[*]} | ${sdl_cmake[*]} | ${mixer_cmake[*]} | ${xml_cmake[*]}"
    fi
}

stamp_of() { cat "$1/$stamp_name" 2>/dev/null || true; }

# --- Building from source ---------------------------------------------------
run_step() { # what log command... : one line on failure, the log keeps the rest
    local what=$1 log=$2
    shift 2
    if ! "$@" >>"$log" 2>&1; then
        win_fail "$what failed; the last lines of $log say why"
    fi
}

fetch_source() { # pkg -> prints the unpacked folder
    local pkg=$1 v dir
    v=$(source_version "$pkg")
    dir="$work/src/$pkg"
    rm -rf "$dir"
    mkdir -p "$dir"
    (cd "$dir" && run_step "fetching the Debian source $pkg $v" "$work/fetch-$pkg.log" \
        apt-get source -qq "$pkg=$v") >&2
    find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n1
}

write_toolchain() {
    toolchain_text >"$work/mingw-w64.cmake"
}

build_qt() {
    local src log="$work/qt6-base.log"
    : >"$log"
    win_note "building Qt 6 qtbase for Windows into $qt_prefix (about 20 minutes on 2 idle cores; log: $log)"
    src=$(fetch_source qt6-base)
    rm -rf "$work/build-qt"
    mkdir -p "$work/build-qt"
    (cd "$work/build-qt" && run_step "configuring Qt" "$log" \
        "$src/configure" -prefix "$qt_prefix" "${qt_configure[@]}" -- "${qt_cmake[@]}" \
        -DCMAKE_TOOLCHAIN_FILE="$work/mingw-w64.cmake" -DVENBROOK_FIND_ROOT="$qt_prefix")
    run_step "building Qt" "$log" cmake --build "$work/build-qt" --parallel "$jobs"
    run_step "installing Qt" "$log" cmake --install "$work/build-qt"
}

build_cmake_lib() { # pkg args...
    local pkg=$1 src log="$work/$1.log"
    shift
    : >"$log"
    src=$(fetch_source "$pkg")
    rm -rf "$work/build-$pkg"
    run_step "configuring $pkg" "$log" cmake -S "$src" -B "$work/build-$pkg" "${lib_cmake[@]}" \
        -DCMAKE_TOOLCHAIN_FILE="$work/mingw-w64.cmake" -DVENBROOK_FIND_ROOT="$win_prefix" \
        -DCMAKE_INSTALL_PREFIX="$win_prefix" -DCMAKE_PREFIX_PATH="$win_prefix" "$@"
    run_step "building $pkg" "$log" cmake --build "$work/build-$pkg" --parallel "$jobs"
    run_step "installing $pkg" "$log" cmake --install "$work/build-$pkg"
}

build_win() {
    win_note "building libpng, SDL2, SDL2_mixer and libxml2 for Windows into $win_prefix (logs in $work)"
    mkdir -p "$win_prefix/bin"
    # zlib is Debian's own mingw build; libpng links it, the program ships it.
    cp "$mingw_sysroot/lib/zlib1.dll" "$win_prefix/bin/"
    build_cmake_lib libpng1.6 "${png_cmake[@]}"
    build_cmake_lib libsdl2 "${sdl_cmake[@]}"
    build_cmake_lib libsdl2-mixer "${mixer_cmake[@]}"
    build_cmake_lib libxml2 "${xml_cmake[@]}"
}

# --- Main -------------------------------------------------------------------
prefix_state() { # qt|win -> "" when usable as it is, else why not
    local which=$1 prefix needs missing
    if [[ $which == qt ]]; then prefix=$qt_prefix; needs=("${qt_needs[@]}"); else prefix=$win_prefix; needs=("${win_needs[@]}"); fi
    [[ -d $prefix ]] || { echo "$prefix is missing"; return; }
    [[ -f $prefix/$stamp_name ]] || { echo "$prefix has no $stamp_name (partial, or not made by this script)"; return; }
    if missing=$(missing_file "$prefix" "${needs[@]}"); then
        echo "$prefix is partial: $missing is missing"
    fi
}

if [[ $mode == recipe ]]; then
    echo "qt $(recipe_hash qt)"
    echo "win $(recipe_hash win)"
    exit 0
fi

if [[ $mode == check ]]; then
    for which in qt win; do
        why=$(prefix_state "$which")
        [[ -z $why ]] || win_fail "$why; run scripts/windows-toolchain.sh to make it"
    done
    exit 0
fi

win_need_packages "${host_tools[@]}"
command -v $triplet-g++-posix >/dev/null ||
    win_fail "$triplet-g++-posix is missing; install g++-mingw-w64-x86-64-posix"
[[ -f $mingw_sysroot/lib/zlib1.dll ]] ||
    win_fail "$mingw_sysroot/lib/zlib1.dll is missing; install libz-mingw-w64"

cache_sha=$(usable_cache || true)

# Needing the source indexes only when a prefix is to come from source keeps a
# run with the cache quick and offline.
todo=()
for which in qt win; do
    if [[ $which == qt ]]; then prefix=$qt_prefix; else prefix=$win_prefix; fi
    why=$(prefix_state "$which")
    stamp=$(stamp_of "$prefix")
    # A prefix extracted from the cache stays good when the cache is gone
    # (another clone, another folder), as long as it still fits.
    if [[ -z $why && -z $cache_sha && $stamp == *$'\nfrom=cache '* ]] && cache_fits; then
        want=$(want_stamp "$which" "$(sed -n 's/^from=cache .* sha256=//p' <<<"$stamp")")
        [[ $stamp == "$want" ]] && continue
    fi
    if [[ -z $why ]]; then
        if [[ -z $cache_sha ]]; then
            have_deb_src || { win_need_packages "${source_tools[@]}"; add_deb_src; }
            resolve_sources "$which"
        fi
        want=$(want_stamp "$which" "$cache_sha")
        if [[ $stamp != "$want" ]]; then
            why="$prefix was made by another recipe, compiler, source or cache than this script would use now"
        fi
    fi
    if [[ -n $why ]]; then
        win_note "$why"
        todo+=("$which")
    fi
done

if ((${#todo[@]} == 0)); then
    win_note "$qt_prefix and $win_prefix are up to date"
    exit 0
fi

if [[ -n $cache_sha ]]; then
    members=()
    for which in "${todo[@]}"; do
        if [[ $which == qt ]]; then prefix=$qt_prefix; else prefix=$win_prefix; fi
        win_as_root rm -rf "$prefix"
        members+=("${prefix#/}")
    done
    win_note "extracting ${members[*]} from $cache_dir/$cache_file"
    win_as_root tar -I zstd -xf "$cache_dir/$cache_file" -C / "${members[@]}" ||
        win_fail "could not extract $cache_dir/$cache_file at /"
else
    win_need_packages "${source_tools[@]}"
    have_deb_src || add_deb_src
    [[ -w $(dirname "$qt_prefix") && -w $(dirname "$win_prefix") ]] ||
        win_fail "cannot write $qt_prefix and $win_prefix; run as root (or set VENBROOK_QT_MINGW_PREFIX and VENBROOK_WIN64_PREFIX)"
    mkdir -p "$work"
    write_toolchain
    # Nothing from the host's own libraries may leak into a Windows build.
    export PKG_CONFIG_LIBDIR="$win_prefix/lib/pkgconfig" PKG_CONFIG_PATH=""
    for which in "${todo[@]}"; do
        resolve_sources "$which"
    done
    for which in "${todo[@]}"; do
        if [[ $which == qt ]]; then
            rm -rf "$qt_prefix"
            build_qt
        else
            rm -rf "$win_prefix"
            build_win
        fi
    done
fi

# The stamp is written last: a prefix cut short has none and is made again.
for which in "${todo[@]}"; do
    if [[ $which == qt ]]; then prefix=$qt_prefix; needs=("${qt_needs[@]}"); else prefix=$win_prefix; needs=("${win_needs[@]}"); fi
    if missing=$(missing_file "$prefix" "${needs[@]}"); then
        win_fail "$prefix is still partial after it was made: $missing is missing"
    fi
    want=$(want_stamp "$which" "$cache_sha")
    printf '%s\n' "$want" | win_as_root tee "$prefix/$stamp_name" >/dev/null
done
[[ -n $cache_sha ]] || rm -rf "$work/src" "$work"/build-*
win_note "ready: $qt_prefix and $win_prefix"
