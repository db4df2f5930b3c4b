#!/usr/bin/env python3
"""How Venbrook starts and ends on a real desktop (Xvfb with openbox): a second
start hands over to the running program, a crashed program's lock stops no one,
the bar's "X" never leaves an invisible program behind nor drops a hidden
planner's entries unasked, a start without any display says so and ends, and
a scaled screen shows the bar at twice its size.

Each test gives its programs their own settings and runtime folders, so that
tests running side by side, and a Venbrook of the person running them, never
hand over to each other. Run under tests/desktop/with-desktop.sh; the build
folder comes from the first argument or VENBROOK_BUILD_DIR.
"""

import os
import resource
import signal
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "journeys"))
import journeys  # noqa: E402
from journeys import (ADD_DATE, ADD_DATE_ADD, BAR, BAR_CLOSE, BAR_OPTIONS, LOAD_SKIN,  # noqa: E402
                      LOAD_SKIN_ITEM, PLANNER, PLANNER_ADD, PLANNER_CLOSE, PLANNER_ITEM,
                      SKIN_COLOUR, Venbrook, file_bytes, geometry, px, run, screenshot,
                      wait_for, xdotool)

BAR_MINIMIZE = (4080, 120, 255, 255)


def viewable(window):
    return b"IsViewable" in run("xwininfo", "-id", window)


class StartAndEnd(unittest.TestCase):
    # The journeys' fixture and checks, without their journeys.
    setUp = journeys.Journey.setUp
    start = journeys.Journey.start
    skin_folder = journeys.Journey.skin_folder
    assert_centred = journeys.Journey.assert_centred
    assert_above = journeys.Journey.assert_above
    first_bar = journeys.Journey.first_bar

    def second_start(self, root=None):
        """Starts the program again with the first one's folders; returns its exit code."""
        second = Venbrook(root or self.root, self.work)
        self.addCleanup(second.stop)
        try:
            return second.process.wait(15)
        except subprocess.TimeoutExpired:
            raise AssertionError("the second start still runs after 15 s")

    def bars_on_screen(self):
        """Every visible bar-sized window titled Venbrook, of any program."""
        titled = xdotool("search", "--all", "--onlyvisible", "--name", "^Venbrook$").split()
        return [w for w in titled if (geometry(w) or (0, 0, 0, 0))[2:] == BAR]

    def test_second_start_brings_minimized_bar_back(self):
        app = self.start()
        bar = self.first_bar()
        app.click(bar, BAR_MINIMIZE)
        wait_for(lambda: not viewable(bar), "the bar to be minimized")

        self.assertEqual(self.second_start(), 0, "the second start did not end with 0")
        wait_for(lambda: viewable(bar), "the running program's bar to come back")
        self.assertIsNone(app.process.poll(), "the running program ended")
        self.assertEqual(self.bars_on_screen(), [bar], "not exactly the one bar on screen")
        self.assert_above(bar, "the bar brought back")

    def test_second_start_loads_a_closed_bar(self):
        # Load Skin closes the bar; the program lives on in the Load Skin window.
        app = self.start()
        bar = self.first_bar()
        app.choose(bar, BAR_OPTIONS, LOAD_SKIN_ITEM, "Load Skin")
        app.window(LOAD_SKIN, "the Load Skin window")
        app.gone(BAR, "the bar after Load Skin")

        self.assertEqual(self.second_start(), 0, "the second start did not end with 0")
        bar = app.window(BAR, "the bar loaded anew for the second start")
        self.assert_centred(bar, "the bar loaded anew")
        self.assert_above(bar, "the bar loaded anew")
        self.assertEqual(len(app.windows_of_size(LOAD_SKIN)), 1, "the Load Skin window went away")
        self.assertEqual(self.bars_on_screen(), [bar], "not exactly the one bar on screen")

    def test_crashed_program_does_not_stop_next_start(self):
        crashed = self.start()
        self.first_bar()
        crashed.process.send_signal(signal.SIGKILL)
        crashed.process.wait(10)
        runtime = os.path.join(self.root, "runtime")
        self.assertTrue(any(name.endswith(".lock") for name in os.listdir(runtime)),
                        "the crash left no lock behind to test with")

        app = self.start()
        bar = self.first_bar()
        # It holds the lock and answers now: a third start hands over to it.
        app.click(bar, BAR_MINIMIZE)
        wait_for(lambda: not viewable(bar), "the bar to be minimized")
        self.assertEqual(self.second_start(), 0, "the third start did not hand over")
        wait_for(lambda: viewable(bar), "the bar to come back for the third start")

    def test_other_settings_folder_is_another_program(self):
        # Same runtime folder, another settings folder (as a test has): two programs.
        self.start()
        first = self.first_bar()
        other_root = os.path.join(self.root, "other")
        os.makedirs(other_root)
        other = Venbrook(other_root, self.work,
                         {"XDG_RUNTIME_DIR": os.path.join(self.root, "runtime")})
        self.addCleanup(other.stop)
        second = other.window(BAR, "the second program's bar")
        self.assertNotEqual(first, second)
        self.assertIsNone(other.process.poll(), "the second program ended")

    def test_bar_x_asks_then_ends_program_with_hidden_planner(self):
        # Planner, "Add"; the planner's "X" brings the bar back; "Add" in the
        # add-date window re-creates the planner hidden, with the new entry,
        # as the bar is on screen; then the bar's "X" must end the program,
        # not leave it running with nothing on screen, and must not drop the
        # entry without asking.
        app = self.start()
        bar = self.first_bar()
        app.choose(bar, BAR_OPTIONS, PLANNER_ITEM, "Planner")
        planner = app.window(PLANNER, "the planner")
        added_on = time.strftime("%m/%d/%y")
        app.click(planner, PLANNER_ADD)
        add = app.window(ADD_DATE, "the add-date window")
        app.click(planner, PLANNER_CLOSE)
        app.gone(PLANNER, "the planner after its X")
        bar = app.window(BAR, "the bar shown by the planner's X")
        app.click(add, ADD_DATE_ADD)
        app.gone(ADD_DATE, "the add-date window after Add")
        self.assertEqual(app.windows_of_size(PLANNER), [], "the planner came back on screen")

        # "Cancel" (Escape) keeps everything as it was.
        app.click(bar, BAR_CLOSE)
        app.answer(app.question("the question about the hidden planner's entry"), "Escape",
                   "the question")
        self.assertIsNone(app.process.poll(), "the program ended on Cancel")
        self.assertEqual(app.windows_of_size(BAR), [bar], "the bar went away on Cancel")
        self.assertIsNone(file_bytes(app.plan_file), "Cancel wrote the plan file")

        # "Save" (Return) saves the entry, then the program ends.
        app.click(bar, BAR_CLOSE)
        app.answer(app.question("the question, asked again"), "Return", "the question")
        self.assertEqual(app.wait_until_ended("the bar's X"), 0, "the program did not end cleanly")
        # The date box starts at today's date; a run over midnight may see either day.
        entries = [date.encode() + b"\r\nDelete #: 0\r\n\r\n\r\n----------------\r\n"
                   for date in (added_on, time.strftime("%m/%d/%y"))]
        self.assertIn(file_bytes(app.plan_file), entries, "the entry was not saved")

    def test_no_display_ends_with_one_line(self):
        # Neither an X nor a Wayland display: one line that says so, and 1,
        # before the toolkit is asked for a window system (which aborts).
        runtime = os.path.join(self.root, "runtime")
        os.makedirs(runtime, mode=0o700)
        env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(self.root, "config"),
                   XDG_RUNTIME_DIR=runtime)
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM",
                     "XDG_SESSION_TYPE"):
            env.pop(name, None)

        def allow_cores():
            resource.setrlimit(resource.RLIMIT_CORE, (resource.RLIM_INFINITY,
                                                      resource.RLIM_INFINITY))
        done = subprocess.run([os.path.join(journeys.build_dir(), "venbrook")], cwd=self.work,
                              env=env, capture_output=True, timeout=30, preexec_fn=allow_cores)
        self.assertEqual(done.returncode, 1, "ended with %d: %r" % (done.returncode, done.stderr))
        self.assertEqual(done.stdout, b"")
        lines = done.stderr.decode(errors="replace").splitlines()
        self.assertEqual(len(lines), 1, "not one line: %r" % lines)
        self.assertIn("DISPLAY", lines[0].replace("WAYLAND_DISPLAY", ""))
        self.assertIn("WAYLAND_DISPLAY", lines[0])
        self.assertEqual([f for f in os.listdir(self.work) if f.startswith("core")], [],
                         "it left a core dump")

        # The lock went with it: the next start, on the display, is the first one.
        self.start()
        self.first_bar()

    def test_scaled_screen_shows_bar_at_twice_its_size(self):
        skin = self.skin_folder()
        settings = os.path.join(self.root, "config", "venbrook", "venbrook.ini")
        os.makedirs(os.path.dirname(settings))
        with open(settings, "wb") as f:
            f.write(b"[OPTION]\r\nSKIN=" + skin.encode() + b"\r\n")
        app = self.start({"QT_SCALE_FACTOR": "2"})
        big = (BAR[0] * 2, BAR[1] * 2)
        bar = app.window(big, "the bar at twice its size")
        self.assert_centred(bar, "the scaled bar")
        self.assert_above(bar, "the scaled bar")

        x, y, w, h = geometry(bar)

        def at(twips_x, twips_y):
            return round(2 * px(twips_x)), round(2 * px(twips_y))
        pixel = screenshot(x, y, w, h)
        # The skin over the whole window: corners, and the gaps between the
        # controls where they lie in proportion.
        bare = [(2, 2), (w - 3, h - 3), (2, h - 3), (w - 3, 2), at(1147, 600), at(3000, 600),
                at(60, 1150)]
        for spot in bare:
            self.assertEqual(pixel(*spot), SKIN_COLOUR, "no skin at %s of the scaled bar" % (spot,))
        # The face labels, at twice their places and sizes: their own colour
        # fills them, edge to edge, with skin just beyond.
        for left, top, width, height in [(120, 480, 975, 255), (1200, 480, 975, 255),
                                         (3600, 480, 975, 255), (120, 840, 4455, 255)]:
            for spot in [at(left + width / 2, top + height / 2), at(left + 30, top + height / 2),
                         at(left + width - 30, top + height / 2)]:
                self.assertNotEqual(pixel(*spot), SKIN_COLOUR,
                                    "a control is not where it belongs at %s" % (spot,))
        # And they work there: "Options" pops up its menu.
        before = set(app.visible_windows())
        cx, cy = at(1200 + 975 / 2, 480 + 255 / 2)
        xdotool("mousemove", "--sync", x + cx, y + cy, "click", 1)
        wait_for(lambda: set(app.visible_windows()) - before, "the options menu of the scaled bar")


if __name__ == "__main__":
    journeys.main(tools=("xdotool", "xprop"), needs=("DISPLAY",))
