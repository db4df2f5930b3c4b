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
