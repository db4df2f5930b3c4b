#!/usr/bin/env bash
# Venbrook for 64-bit Windows, cross-built on Debian 12 and run under Wine.
#
# Usage: scripts/windows.sh build         the program in build-win64/, then in
#                                         dist/ venbrook-VERSION-win64.zip (a
#                                         folder to unzip and run) and
#                                         venbrook-VERSION-win64-setup.exe
#        scripts/windows.sh test [ctest arguments...]
#                                         the program and its tests, run by
#                                         ctest under Wine on a private display
#
# Installs what it needs through apt-get, and makes the Windows Qt and
# libraries with scripts/windows-toolchain.sh (from the shared cache when
# there is one). Everything that runs under Wine runs in a Wine prefix of the
# build's own (build-win64/wine), on an Xvfb display of its own.
# scripts/windows-dist-check.sh then tries the two artefacts under Wine.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
win_script_name=windows
# shellcheck source=windows-common.sh
source "$here/scripts/windows-common.sh"

build="${VENBROOK_WIN_BUILD_DIR:-$here/build-win64}"
dist="$here/dist"
qt_prefix="${VENBROOK_QT_MINGW_PREFIX:-/opt/qt6-mingw}"
win_prefix="${VENBROOK_WIN64_PREFIX:-/opt/win64}"
triplet=$win_triplet

mode="${1:-}"
shift || true
case "$mode" in
    build | test) ;;
    *) win_fail "usage: scripts/windows.sh build | test [ctest arguments...]" ;;
esac

# --- What the build needs ---------------------------------------------------
# The font ships with the program (fonts-dejavu-extra); the tests make the
# installer too, and try it.
packages=(g++-mingw-w64-x86-64-posix cmake ninja-build wine wine64 xvfb xauth x11-utils
    fonts-dejavu-extra nsis zip)
[[ $mode == test ]] && packages+=(openbox python3 imagemagick unzip xdotool)
win_need_packages "${packages[@]}"

"$here/scripts/windows-toolchain.sh" || exit 1
"$here/scripts/windows-toolchain.sh" --check || exit 1

win_need_tool $triplet-g++-posix g++-mingw-w64-x86-64-posix
win_need_tool $triplet-objdump binutils-mingw-w64-x86-64
win_need_tool cmake cmake
win_need_tool ninja ninja-build
win_need_tool wine wine
win_need_tool wineserver wine64
win_need_tool Xvfb xvfb
win_need_tool xprop x11-utils
win_need_tool makensis nsis
win_need_tool zip zip
[[ $mode == test ]] && win_need_tool openbox openbox
win_find_dll_dirs

# --- A Wine session of the build's own --------------------------------------
# Its prefix is build-win64/wine/prefix. cmake/wine-run.sh, the build's
# emulator, runs the assets tool and the tests in it through wine-session.env.
session_file="$build/wine-session.env"
start_build_session() { # with-window-manager (0|1)
    trap 'rm -f "$session_file"; win_stop_wine_session' EXIT
    trap 'exit 143' TERM
    trap 'exit 130' INT
    win_start_wine_session "$build/wine" "$build/wine/prefix" "$1"
    {
        printf 'export %s=%q\n' DISPLAY "$DISPLAY" WINEPREFIX "$WINEPREFIX" WINEARCH "$WINEARCH" \
            WINEDLLOVERRIDES "$WINEDLLOVERRIDES" WINEDEBUG "$WINEDEBUG" WINEPATH "$WINEPATH"
        printf 'venbrook_xvfb_pid=%q\n' "$win_xvfb_pid"
    } >"$session_file"
    export VENBROOK_WINE_SESSION="$session_file"
}

# --- Configure and build ----------------------------------------------------
configure_and_build() { # with-tests (ON|OFF) [build tool arguments...]
    local log="$build/configure.log"
    mkdir -p "$build"
    # ccache when it is there: a rebuild after a small change then takes
    # seconds, not minutes.
    local launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    # Google Benchmark has no Windows build here: the benchmarks stay Linux's.
    if ! cmake -S "$here" -B "$build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" \
        -DCMAKE_BUILD_TYPE=Release \
        -DVENBROOK_BUILD_TESTS="$1" -DVENBROOK_BUILD_BENCH=OFF "${launcher[@]}" >"$log" 2>&1; then
        local why
        why=$(grep -m1 -A3 'CMake Error' "$log" | grep -v '^ *$' | sed -n 2p | sed 's/^ *//' || true)
        win_fail "configuring the Windows build failed: ${why:-see $log} (full log: $log)"
    fi
    shift
    cmake --build "$build" ${1:+--} "$@"
}

project_version() {
    sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt"
}

# --- The folder that ships --------------------------------------------------
# The DLLs a Windows binary imports, found in win_dll_dirs; the system's own
# (KERNEL32, USER32...) are in none of them and stay out.
imports_of() {
    $triplet-objdump -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p'
}

find_dll() {
    local d
    for d in "${win_dll_dirs[@]}"; do
        [[ -f $d/$1 ]] && { echo "$d/$1"; return 0; }
    done
    return 1
}

# Copies the DLLs the binaries in $1 import, and theirs, into $1.
copy_imports() {
    local folder=$1 queue=() seen=" " bin dll path lower
    mapfile -t queue < <(find "$folder" -type f \( -name '*.exe' -o -name '*.dll' \))
    while ((${#queue[@]})); do
        bin=${queue[0]}
        queue=("${queue[@]:1}")
        while read -r dll; do
            lower=${dll,,}
            [[ $seen == *" $lower "* ]] && continue
            seen+="$lower "
            path=$(find_dll "$dll") || continue
            cp "$path" "$folder/"
            queue+=("$folder/$dll")
        done < <(imports_of "$bin")
    done
}

assemble() { # version -> the folder
    local version=$1 name="venbrook-$1-win64"
    local folder="$build/package/$name"
    rm -rf "$build/package"
    mkdir -p "$folder"
    cp "$build/venbrook.exe" "$folder/"
    # Where shipped_skins.cpp looks beside the program: the skins, and the
    # font Windows does not have.
    mkdir -p "$folder/assets"
    cp -r "$build/assets/skins" "$folder/assets/"
    cp -r "$build/fonts" "$folder/"
    # Qt loads these by name at run time, so no import names them; beside
    # the program is where it looks.
    local plugin
    for plugin in platforms/qwindows.dll styles/qwindowsvistastyle.dll \
        imageformats/qico.dll imageformats/qjpeg.dll imageformats/qgif.dll \
        tls/qschannelbackend.dll tls/qcertonlybackend.dll; do
        [[ -f $qt_prefix/plugins/$plugin ]] || win_fail "$qt_prefix/plugins/$plugin is missing; run scripts/windows-toolchain.sh"
        mkdir -p "$folder/$(dirname "$plugin")"
        cp "$qt_prefix/plugins/$plugin" "$folder/$plugin"
    done
    copy_imports "$folder"
    # SDL_mixer is opened on demand on Linux but linked here: make sure it came.
    local must
    for must in Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll Qt6Network.dll SDL2.dll SDL2_mixer.dll \
        libpng16.dll zlib1.dll libxml2.dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
        [[ -f $folder/$must ]] || win_fail "$must did not come with venbrook.exe's imports; the Windows build is not what it should be"
    done
    find "$folder" -type f \( -name '*.exe' -o -name '*.dll' \) -exec $triplet-strip --strip-unneeded {} +
    # The licences of what ships.
    mkdir -p "$folder/licenses"
    cp "$here/LICENSE" "$folder/licenses/Venbrook.txt"
    local pair from
    for pair in "Qt.txt=/usr/share/doc/qt6-base-dev/copyright" \
        "SDL2.txt=$win_prefix/share/licenses/SDL2/LICENSE.txt" \
        "SDL2_mixer.txt=$win_prefix/share/licenses/SDL2_mixer/LICENSE.txt" \
        "libpng.txt=/usr/share/doc/libpng-dev/copyright" \
        "libxml2.txt=/usr/share/doc/libxml2/copyright" \
        "zlib.txt=/usr/share/doc/libz-mingw-w64/copyright" \
        "mingw-w64-runtime.txt=/usr/share/doc/mingw-w64-common/copyright" \
        "gcc-runtime.txt=/usr/share/doc/gcc-mingw-w64-base/copyright" \
        "DejaVu-fonts.txt=/usr/share/doc/fonts-dejavu-extra/copyright"; do
        from=${pair#*=}
        [[ -f $from ]] && cp "$from" "$folder/licenses/${pair%%=*}"
    done
    echo "$folder"
}

make_zip() { # folder zip
    rm -f "$2"
    (cd "$(dirname "$1")" && zip -r -9 -q -X "$2" "$(basename "$1")")
}

make_installer() { # folder version setup.exe
    local folder=$1 version=$2 out=$3 nsh="$build/package/files.nsh" log="$build/package/makensis.log"
    # The uninstaller removes what was installed, file by file, and the folders
    # when they are left empty: never a whole folder the user may have chosen
    # and filled with other things.
    {
        local f
        while read -r f; do
            printf 'Delete "$INSTDIR\\%s"\n' "${f//\//\\}"
        done < <(cd "$folder" && find . -type f | sed 's|^\./||' | sort)
        while read -r f; do
            printf 'RMDir "$INSTDIR\\%s"\n' "${f//\//\\}"
        done < <(cd "$folder" && find . -mindepth 1 -type d | sed 's|^\./||' | sort -r)
    } >"$nsh"
    local size_kb
    size_kb=$(du -sk "$folder" | cut -f1)
    rm -f "$out"
    if ! makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSOURCE_DIR="$folder" \
        -DUNINSTALL_LIST="$nsh" -DOUTFILE="$out" -DSIZE_KB="$size_kb" -DLICENSE_FILE="$here/LICENSE" \
        "$here/scripts/windows-installer.nsi" >"$log" 2>&1; then
        win_fail "makensis failed: $(grep -m1 -i 'error' "$log" || tail -n1 "$log") (full log: $log)"
    fi
}

# --- Tests ------------------------------------------------------------------
# "N passed, M failed" from ctest's JUnit file, as scripts/test.sh counts it,
# after the first reason of each failure, every test that skipped on Windows
# and every test function that skipped itself, each with its reason: a skip
# names its platform or Wine.
report_tests() { # junit.xml
    python3 - "$1" <<'EOF'
import re, sys
import xml.etree.ElementTree as ET

root = ET.parse(sys.argv[1]).getroot()
passed, failed, skipped, functions = 0, [], [], []
for case in root.iter("testcase"):
    name = case.get("name")
    status = case.get("status", "")
    out = "".join(e.text or "" for e in case.iter("system-out"))
    for line in out.splitlines():
        # QtTest's "SKIP   : Test::function(row) reason"; not the "SKIP: reason"
        # of a test that skipped on Windows as a whole, listed below.
        m = re.match(r"\s*SKIP\s+:\s*(\S+)\s*(.*)", line)
        if m:
            functions.append(f"{m.group(1)} {m.group(2)}")
    if case.find("failure") is not None or status == "fail":
        reason = ""
        for line in out.splitlines():
            m = re.match(r"\s*FAIL!\s*:\s*(\S+)\s*(.*)", line)
            if m:
                reason = f"{m.group(1)} {m.group(2)}"
                break
        # A test program that did not compile: ctest could not find it.
        if not reason and re.search(r"Could not find executable|Unable to find executable", out):
            reason = "not built (did not compile for Windows)"
        if not reason:
            lines = [l.strip() for l in out.splitlines() if l.strip()]
            reason = lines[-1] if lines else "(no output)"
        failed.append((name, reason[:160]))
    elif case.find("skipped") is not None or status in ("notrun", "disabled"):
        reason = next((l[len("SKIP: "):] for l in out.splitlines() if l.startswith("SKIP: ")), "")
        skipped.append((name, reason))
    else:
        passed += 1
for function in functions:
    print(f"skipped function {function}")
for name, reason in skipped:
    print(f"SKIPPED {name}: {reason}")
for name, reason in failed:
    print(f"FAILED {name}: {reason}")
if skipped:
    print(f"{len(skipped)} skipped: {', '.join(n for n, _ in skipped)}")
print(f"{passed} passed, {len(failed)} failed")
EOF
}

# --- Main -------------------------------------------------------------------
# The folder, the zip and the installer in dist/, from what the build made.
make_artefacts() {
    local version folder
    version=$(project_version)
    [[ -n $version ]] || win_fail "no project version in $build/CMakeCache.txt"
    folder=$(assemble "$version")
    mkdir -p "$dist"
    make_zip "$folder" "$dist/venbrook-$version-win64.zip"
    make_installer "$folder" "$version" "$dist/venbrook-$version-win64-setup.exe"
    echo "$(du -sh "$folder" | cut -f1) folder: $folder"
    ls -l "$dist/venbrook-$version-win64.zip" "$dist/venbrook-$version-win64-setup.exe" |
        awk '{ print $5 " bytes: " $NF }'
}

if [[ $mode == build ]]; then
    start_build_session 0
    configure_and_build OFF
    make_artefacts
else
    start_build_session 1
    # Every test program that compiles is run, even when others do not: the
    # ones that did not compile are counted as failed by ctest ("Not Run").
    build_status=0
    configure_and_build ON -k 0 || build_status=$?
    if ((build_status == 0)); then
        # The installer's own test (installer_under_wine) tries what ships.
        make_artefacts
    else
        win_note "some test programs did not compile for Windows (the errors are above); running the rest"
    fi
    # Wine hides QT_* from Windows programs and passes WINEQT_* on as QT_*.
    # The tests' own QT_QPA_PLATFORM=offscreen is therefore not seen: the
    # windows platform on the Xvfb display is the closer test anyway (the
    # offscreen plugin finds no fonts on Windows). QtTest logs to the debugger
    # unless told otherwise.
    export WINEQT_QPA_PLATFORM=windows
    export WINEQT_FORCE_STDERR_LOGGING=1
    # Wine's desktop process (explorer) and RPC service start with the first
    # program that needs them and inherit its output: under ctest a test's
    # pipe, which ctest then waits on until they end, some 20 s after each
    # test. Started here by a program that stays until the session ends, with
    # their output in a file, they serve every test.
    if [[ -f $build/venbrook_test_helper.exe ]]; then
        wine "$build/venbrook_test_helper.exe" keep-desktop >"$build/wine/keeper.log" 2>&1 </dev/null &
        deadline=$((SECONDS + 60))
        until grep -q '^desktop' "$build/wine/keeper.log" 2>/dev/null; do
            ((SECONDS < deadline)) || win_fail "Wine's desktop did not start (see $build/wine/keeper.log)"
            sleep 0.5
        done
    fi
    junit="$build/ctest-junit.xml"
    rm -f "$junit"
    status=0
    ctest --test-dir "$build" --output-on-failure --timeout 300 --output-junit "$junit" "$@" || status=$?
    [[ -f $junit ]] || win_fail "ctest wrote no $junit"
    report_tests "$junit"
    ((status == 0 && build_status == 0))
fi
