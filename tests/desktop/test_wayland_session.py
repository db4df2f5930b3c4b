#!/usr/bin/env python3
"""Venbrook on a Wayland session, on a real compositor: Weston's headless
back end with XWayland, started here. With both a Wayland and an X display the
program runs through X11 (XWayland), where windows can stay above, place and
move themselves; with Wayland alone it runs natively and says once what is
not available there. Needs weston, xwayland and qt6-wayland; without them the
test is skipped (exit code 77).
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "journeys"))
from journeys import BAR, wait_for  # noqa: E402

SKIP = 77
PROGRAM = None


def x11(display, *args):
    done = subprocess.run(list(args), capture_output=True, timeout=20,
                          env=dict(os.environ, DISPLAY=display))
    return done.stdout.decode(errors="replace")


class Weston:
    """A headless Weston with XWayland in a private runtime folder."""

    def __init__(self, root):
        self.runtime = os.path.join(root, "runtime")
        os.makedirs(self.runtime, mode=0o700)
        self.socket = "wayland-venbrook"
        self.log = os.path.join(root, "weston.log")
        env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime)
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        self.process = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--xwayland", "--idle-time=0",
             "--socket=" + self.socket, "--log=" + self.log],
            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        self.display = wait_for(self.x_display, "Weston to start XWayland", timeout=30)
        wait_for(lambda: os.path.exists(os.path.join(self.runtime, self.socket)),
                 "Weston's Wayland socket")

    def x_display(self):
        if self.process.poll() is not None:
            raise AssertionError("weston ended; see " + self.log)
        try:
            with open(self.log) as f:
                m = re.search(r"xserver listening on display (:\d+)", f.read())
        except FileNotFoundError:
            return None
        return m.group(1) if m else None

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


class WaylandSession(unittest.TestCase):

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="venbrook wayland ")
        self.addCleanup(shutil.rmtree, self.root, True)
        self.weston = Weston(self.root)
        self.addCleanup(self.weston.stop)

    def start(self, with_x):
        env = dict(os.environ, XDG_RUNTIME_DIR=self.weston.runtime,
                   WAYLAND_DISPLAY=self.weston.socket, XDG_SESSION_TYPE="wayland",
                   XDG_CONFIG_HOME=os.path.join(self.root, "config"), SDL_AUDIODRIVER="dummy")
        env.pop("QT_QPA_PLATFORM", None)
        if with_x:
            env["DISPLAY"] = self.weston.display
        else:
            env.pop("DISPLAY", None)
        self.err = tempfile.mktemp(prefix="stderr", dir=self.root)
        with open(self.err, "wb") as err:
            process = subprocess.Popen([PROGRAM], env=env, stdin=subprocess.DEVNULL,
                                       stdout=subprocess.DEVNULL, stderr=err)

        def stop():
            if process.poll() is None:
                process.kill()
            process.wait(10)
        self.addCleanup(stop)
        return process

    def stderr(self):
        with open(self.err, "rb") as f:
            return f.read().decode(errors="replace")

    def test_bar_is_an_x11_window_on_xwayland(self):
        process = self.start(with_x=True)
        display = self.weston.display

        def bar():
            for w in x11(display, "xdotool", "search", "--pid", str(process.pid)).split():
                m = re.search(r"Geometry: (\d+)x(\d+)", x11(display, "xdotool", "getwindowgeometry", w))
                if m and (int(m.group(1)), int(m.group(2))) == BAR:
                    return w
            return None
        window = wait_for(bar, "the bar as an X11 window on the XWayland display", timeout=20)
        self.assertIn('"Venbrook"', x11(display, "xprop", "-id", window, "WM_NAME"))
        # Weston's X window manager keeps only the fullscreen and maximized
        # states in _NET_WM_STATE, so whether the bar asked to stay above is
        # seen in the window type it asked for and the state it set before
        # mapping; on an X11 window manager that honours it, the journeys
        # check _NET_WM_STATE_ABOVE itself.
        self.assertIn("UTILITY", x11(display, "xprop", "-id", window, "_NET_WM_WINDOW_TYPE"))
        self.assertNotIn("Wayland", self.stderr())
        self.assertIsNone(process.poll(), "the program ended")

    def test_wayland_alone_runs_natively_and_says_so(self):
        process = self.start(with_x=False)
        first_err = self.err
        notice = wait_for(lambda: [l for l in self.stderr().splitlines() if "Wayland" in l],
                          "the line about Wayland", timeout=20)
        self.assertEqual(len(notice), 1, self.stderr())
        self.assertIn("above", notice[0])
        self.assertIn("docking", notice[0])
        # It runs, and a second start hands over to it over the socket.
        time.sleep(0.5)
        self.assertIsNone(process.poll(), "the program ended: " + self.stderr())
        second = self.start(with_x=False)
        self.assertEqual(second.wait(15), 0)
        self.err = first_err
        self.assertIsNone(process.poll(), "the program ended after the hand-over")


def main():
    global PROGRAM
    args = sys.argv[1:]
    build = os.path.abspath(args.pop(0) if args else os.environ.get("VENBROOK_BUILD_DIR", ""))
    PROGRAM = os.path.join(build, "venbrook")
    if not os.access(PROGRAM, os.X_OK):
        sys.exit("no venbrook program in the build folder %r" % build)
    missing = [tool for tool in ("weston", "Xwayland", "xdotool", "xprop") if not shutil.which(tool)]
    if not os.path.exists("/usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqwayland-generic.so") \
            and not any(os.path.exists(os.path.join(d, "platforms", "libqwayland-generic.so"))
                        for d in os.environ.get("QT_PLUGIN_PATH", "").split(":") if d):
        missing.append("qt6-wayland")
    if missing:
        print("skipped: %s not installed" % ", ".join(missing))
        sys.exit(SKIP)
    unittest.main(argv=[sys.argv[0]] + args, verbosity=2)


if __name__ == "__main__":
    main()
