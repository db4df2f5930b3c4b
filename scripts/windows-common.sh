# Helpers shared by scripts/windows-toolchain.sh and scripts/windows.sh.
# Sourced, not run.

# One line on stderr saying what is missing and how to get it, then out.
win_fail() {
    echo "${win_script_name:-windows}: $*" >&2
    exit 1
}

win_note() {
    echo "${win_script_name:-windows}: $*" >&2
}

# Runs a command as root: directly when we are root, through sudo otherwise.
win_as_root() {
    if [[ $(id -u) -eq 0 ]]; then
        "$@"
    elif command -v sudo >/dev/null; then
        sudo "$@"
    else
        win_fail "needs root to run '$1' (run as root, or install sudo)"
    fi
}

win_package_installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

# Installs the Debian packages named that are not installed yet, as
# scripts/setup.sh does; a failure is one line naming the packages.
win_need_packages() {
    local missing=() p
    for p in "$@"; do
        win_package_installed "$p" || missing+=("$p")
    done
    ((${#missing[@]})) || return 0
    command -v apt-get >/dev/null ||
        win_fail "missing Debian packages ${missing[*]} and no apt-get to install them"
    win_note "installing: ${missing[*]}"
    local log
    log="$(mktemp)"
    if ! { win_as_root apt-get update -qq &&
        DEBIAN_FRONTEND=noninteractive win_as_root apt-get install -y -qq \
            --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
        win_fail "could not install ${missing[*]} with apt-get ($(grep -m1 '^E:' "$log" || tail -n1 "$log"))"
    fi
    rm -f "$log"
}

win_need_tool() { # tool debian-package
    command -v "$1" >/dev/null || win_fail "$1 is missing; install the Debian package $2"
}

win_triplet=x86_64-w64-mingw32

# Where a Windows program of the cross build finds the DLLs it imports, in
# search order: the Windows prefixes, then mingw's runtime, which the compiler
# knows where to find. Sets win_dll_dirs.
win_find_dll_dirs() {
    local qt=${VENBROOK_QT_MINGW_PREFIX:-/opt/qt6-mingw} win=${VENBROOK_WIN64_PREFIX:-/opt/win64}
    local dll path dirs=("$qt/bin" "$win/bin")
    for dll in libstdc++-6.dll libwinpthread-1.dll; do
        path=$($win_triplet-g++-posix -print-file-name="$dll")
        [[ -f $path ]] || win_fail "$dll is missing from mingw-w64; reinstall g++-mingw-w64-x86-64-posix"
        dirs+=("$(dirname "$path")")
    done
    win_dll_dirs=("${dirs[@]}")
}

# A Wine session of one's own: an Xvfb display (with openbox when asked), and
# one persistent wineserver started with that display set, since windows made
# in a session whose server started without one fail. Wine's services start
# here with their output in a file, so that they never hold a test's output
# pipe open. Exports DISPLAY and the WINE* variables; sets win_xvfb_pid.
#   win_start_wine_session STATE-DIR WINEPREFIX WITH-WINDOW-MANAGER(0|1)
win_xvfb_pid=""
win_wm_pid=""
# One try at an Xvfb display (and openbox): 0 when both answer.
win_try_display() { # state with-wm
    local state=$1 with_wm=$2 display="" deadline fifo
    fifo=$(mktemp -u "$state/displayfd.XXXXXX")
    mkfifo "$fifo"
    exec 5<>"$fifo"
    rm -f "$fifo"
    Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp >"$state/xvfb.log" 2>&1 &
    win_xvfb_pid=$!
    deadline=$((SECONDS + 60))
    while [[ -z $display && $SECONDS -lt $deadline ]] && kill -0 "$win_xvfb_pid" 2>/dev/null; do
        read -r -t 0.2 display <&5 || true
    done
    exec 5<&-
    [[ $display =~ ^[0-9]+$ ]] || return 1
    export DISPLAY=":$display"
    # The display answers before anything is started on it.
    deadline=$((SECONDS + 30))
    until xprop -root >/dev/null 2>&1; do
        ((SECONDS < deadline)) && kill -0 "$win_xvfb_pid" 2>/dev/null || return 1
        sleep 0.1
    done
    ((with_wm)) || return 0
    openbox --sm-disable >"$state/openbox.log" 2>&1 &
    win_wm_pid=$!
    deadline=$((SECONDS + 60))
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
        ((SECONDS < deadline)) && kill -0 "$win_wm_pid" 2>/dev/null || return 1
        sleep 0.1
    done
}

win_start_wine_session() {
    local state=$1 prefix=$2 with_wm=$3 try
    mkdir -p "$state" "$prefix"
    # Displays come and go on a shared machine; a display lost in a race
    # is not a reason to give up.
    for try in 1 2 3; do
        win_try_display "$state" "$with_wm" && break
        WINEPREFIX="" win_stop_wine_session
        ((try < 3)) || win_fail "Xvfb or openbox did not start (see $state/xvfb.log and $state/openbox.log)"
    done

    win_find_dll_dirs
    local winepath="" d
    for d in "${win_dll_dirs[@]}"; do
        winepath+="Z:${d//\//\\};"
    done
    export WINEPREFIX="$prefix"
    export WINEARCH=win64
    # No menu entries from the shortcuts programs make; no offer to download
    # Mono or Gecko, which nothing here uses.
    export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
    export WINEDEBUG="${WINEDEBUG:--all}"
    export WINEPATH="${winepath%;}"
    if ! { wineserver -p && wine wineboot -i; } >"$state/wineboot.log" 2>&1; then
        win_fail "Wine cannot start (see $state/wineboot.log); reinstall the Debian packages wine and wine64"
    fi
}

win_stop_wine_session() {
    if [[ -n ${WINEPREFIX:-} ]]; then wineserver -k >/dev/null 2>&1 || true; fi
    if [[ -n $win_wm_pid ]]; then kill "$win_wm_pid" 2>/dev/null || true; fi
    if [[ -n $win_xvfb_pid ]]; then kill "$win_xvfb_pid" 2>/dev/null || true; fi
    wait 2>/dev/null || true
    win_wm_pid="" win_xvfb_pid=""
    return 0
}
