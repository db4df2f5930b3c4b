#!/usr/bin/env python3
"""Start-up time, peak memory and idle CPU of Venbrook beside a bare Qt window.

Runs on the X display in $DISPLAY (bench/startup.sh provides a private one).
Start-up is timed from starting the process to its first window being mapped
(a MapNotify on the root window) and to its first drawing into a window (the
X DAMAGE extension, watching every top-level window the process creates):
mapped is when the window manager shows it, painted when it has content.
Memory is the peak resident set (VmHWM); idle CPU is the CPU time of all the
process's threads over 10 quiet seconds.
Usage: measure_startup.py VENBROOK BARE_WINDOW [RUNS] [NAME=COMMAND ...]
(each NAME=COMMAND adds a peer program measured the same way, e.g.
"xclock=xclock -digital -update 1").
"""

import ctypes
import os
import select
import shlex
import statistics
import subprocess
import sys
import tempfile
import time

CREATE_NOTIFY = 16
MAP_NOTIFY = 19
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
DAMAGE_REPORT_NON_EMPTY = 3
IDLE_SECONDS = 10.0
SETTLE_SECONDS = 1.0
MAP_TIMEOUT = 20.0

xlib = ctypes.cdll.LoadLibrary("libX11.so.6")
xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XDefaultRootWindow.restype = ctypes.c_ulong
xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
xlib.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
xlib.XConnectionNumber.argtypes = [ctypes.c_void_p]
xlib.XPending.argtypes = [ctypes.c_void_p]
xlib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
xlib.XFlush.argtypes = [ctypes.c_void_p]
ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
xlib.XSetErrorHandler.argtypes = [ERROR_HANDLER]
try:
    xdamage = ctypes.cdll.LoadLibrary("libXdamage.so.1")
    xdamage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                              ctypes.POINTER(ctypes.c_int)]
    xdamage.XDamageCreate.restype = ctypes.c_ulong
    xdamage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
except OSError:
    xdamage = None


class XCreateWindowEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("parent", ctypes.c_ulong),
                ("window", ctypes.c_ulong)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("create", XCreateWindowEvent),
                ("pad", ctypes.c_long * 24)]


# A window can be gone before we watch it: ignore the X errors that gives.
_ignore_errors = ERROR_HANDLER(lambda display, error: 0)
xlib.XSetErrorHandler(_ignore_errors)


class MapWatcher:
    def __init__(self):
        self.display = xlib.XOpenDisplay(None)
        if not self.display:
            sys.exit("cannot open the X display")
        xlib.XSelectInput(self.display, xlib.XDefaultRootWindow(self.display),
                          SUBSTRUCTURE_NOTIFY_MASK)
        xlib.XFlush(self.display)
        self.fd = xlib.XConnectionNumber(self.display)
        self.damage_event = None
        event_base, error_base = ctypes.c_int(), ctypes.c_int()
        if xdamage and xdamage.XDamageQueryExtension(self.display, ctypes.byref(event_base),
                                                     ctypes.byref(error_base)):
            self.damage_event = event_base.value  # XDamageNotify is the first event

    def drain(self):
        event = XEvent()
        while xlib.XPending(self.display):
            xlib.XNextEvent(self.display, ctypes.byref(event))

    def wait_for_window(self, deadline):
        """Monotonic times at which the next program's first window was
        mapped and first drawn into; None for what did not happen in time."""
        event = XEvent()
        mapped = painted = None
        while mapped is None or (painted is None and self.damage_event is not None):
            while xlib.XPending(self.display):
                xlib.XNextEvent(self.display, ctypes.byref(event))
                if event.type == CREATE_NOTIFY and self.damage_event is not None:
                    xdamage.XDamageCreate(self.display, event.create.window,
                                          DAMAGE_REPORT_NON_EMPTY)
                    xlib.XFlush(self.display)
                elif event.type == MAP_NOTIFY and mapped is None:
                    mapped = time.monotonic()
                elif event.type == self.damage_event and painted is None:
                    painted = time.monotonic()
            left = deadline - time.monotonic()
            if left <= 0:
                break
            select.select([self.fd], [], [], left)
        return mapped, painted


def cpu_seconds(pid):
    """CPU time of all the process's threads, to the nanosecond (schedstat)."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass  # a thread that ended meanwhile
    return total / 1e9


def peak_rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def run_once(watcher, program, measure_idle):
    config = tempfile.TemporaryDirectory()
    # Its own settings and runtime folders: a fresh first start each time,
    # never a hand-over to a program left from another run.
    env = dict(os.environ, XDG_CONFIG_HOME=config.name, XDG_RUNTIME_DIR=config.name,
               SDL_AUDIODRIVER="dummy")
    env.pop("QT_QPA_PLATFORM", None)
    watcher.drain()
    started = time.monotonic()
    process = subprocess.Popen(shlex.split(program), env=env, cwd=config.name,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        mapped, painted = watcher.wait_for_window(started + MAP_TIMEOUT)
        if mapped is None:
            sys.exit(f"{program}: no window within {MAP_TIMEOUT} s")
        result = {"start_ms": (mapped - started) * 1000.0,
                  "paint_ms": (painted - started) * 1000.0 if painted else float("nan")}
        time.sleep(SETTLE_SECONDS)
        if measure_idle:
            before = cpu_seconds(process.pid)
            t0 = time.monotonic()
            time.sleep(IDLE_SECONDS)
            spent = cpu_seconds(process.pid) - before
            result["idle_pct"] = 100.0 * spent / (time.monotonic() - t0)
        result["rss_kib"] = peak_rss_kib(process.pid)
        return result
    finally:
        process.kill()
        process.wait()
        config.cleanup()


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    programs = {"venbrook": shlex.quote(sys.argv[1]), "bare window": shlex.quote(sys.argv[2])}
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 7
    for peer in sys.argv[4:]:
        name, _, command = peer.partition("=")
        programs[name] = command
    watcher = MapWatcher()
    results = {name: [] for name in programs}
    # One warm-up each (file caches, font cache), then alternate.
    for program in programs.values():
        run_once(watcher, program, measure_idle=False)
    for i in range(runs):
        for name, program in programs.items():
            results[name].append(run_once(watcher, program, measure_idle=(i == 0)))

    def summary(name):
        rs = results[name]
        return {
            "mapped ms": statistics.median(r["start_ms"] for r in rs),
            "painted ms": statistics.median(r["paint_ms"] for r in rs),
            "peak RSS MiB": statistics.median(r["rss_kib"] for r in rs) / 1024,
            "idle CPU %": rs[0]["idle_pct"],
        }

    table = {name: summary(name) for name in programs}
    bare = table["bare window"]
    print(f"{runs} runs each, medians; idle CPU over {IDLE_SECONDS:.0f} s after "
          f"{SETTLE_SECONDS:.0f} s settling; ratio = figure / bare window's")
    print(f"{'':14}" + "".join(f"{name:>14}{'ratio':>7}" for name in programs))
    for row in ("mapped ms", "painted ms", "peak RSS MiB", "idle CPU %"):
        cells = ""
        for name in programs:
            value = table[name][row]
            digits = 3 if row == "idle CPU %" else 1
            ratio = (f"{value / bare[row]:7.2f}" if bare[row] > 0.0005 else f"{'-':>7}")
            cells += f"{value:14.{digits}f}{ratio}"
        print(f"{row:14}{cells}")
    print("aims: start-up and memory within 1.20 of the bare window; idle under 0.2 % of a core")


if __name__ == "__main__":
    main()
