#!/usr/bin/env python3
"""Where Venbrook's windows appear on a real desktop (Xvfb with openbox) with
two monitors side by side (one X screen split with `xrandr --setmonitor`) and
openbox's four workspaces: the bar stays where it was dragged, through Web
News and across a restart; the planner and the add-date window open beside
it on its monitor, covering nothing; the bar and a docked player are on
every workspace, the other windows on the one where they were opened; and
the same holds at twice the scale and on monitors of different scales.

Places are read with xdotool and xwininfo, workspaces with xprop. Run under
tests/desktop/with-desktop.sh; the build folder comes from the first argument
or VENBROOK_BUILD_DIR.
"""

import itertools
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "journeys"))
import journeys  # noqa: E402
from journeys import (ADD_DATE, ADD_DATE_ADD, BAR, BAR_CLOSE, BAR_OPTIONS, MUSIC_PLAYER_ITEM,  # noqa: E402
                      NEWS, NEWS_CLOSE, PLANNER, PLANNER_ADD, PLANNER_ITEM, PLAYER, PLAYER_ATTACH,
                      WEB_NEWS_ITEM, geometry, press_keys, px, read_ini, run, wait_for,
                      xdotool)

# The X screen is 1280 x 1024 (with-desktop.sh); each monitor is half of it.
LEFT = (0, 0, 640, 1024)
RIGHT = (640, 0, 640, 1024)
EVERY_WORKSPACE = 0xFFFFFFFF


def monitors():
    return run("xrandr", "--listmonitors").decode(errors="replace")


def set_up_monitors():
    if "right 640/" in monitors():
        return
    # The first takes over the X screen's output, so the whole-screen monitor goes.
    subprocess.run(["xrandr", "--setmonitor", "left", "640/169x1024/271+0+0", "screen"], check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run(["xrandr", "--setmonitor", "right", "640/169x1024/271+640+0", "none"], check=True)


def on(monitor, g):
    """Whether the window's rectangle lies whole on the monitor."""
    mx, my, mw, mh = monitor
    x, y, w, h = g
    return mx <= x and my <= y and x + w <= mx + mw and y + h <= my + mh


def overlap(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def absolute_place(window):
    """Where the X server has the window, as xwininfo tells it."""
    info = run("xwininfo", "-id", window).decode(errors="replace")
    values = {}
    for line in info.splitlines():
        key, _, value = line.strip().partition(":")
        values[key] = value.strip()
    return int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"])


def workspace(window):
    """The window's _NET_WM_DESKTOP, or None when it has none."""
    out = run("xprop", "-id", window, "_NET_WM_DESKTOP").decode(errors="replace")
    _, _, value = out.partition("=")
    return int(value) if value.strip().isdigit() else None


def viewable(window):
    return b"IsViewable" in run("xwininfo", "-id", window)


def switch_workspace(n):
    xdotool("set_desktop", n)
    wait_for(lambda: xdotool("get_desktop").strip() == str(n), "workspace %d to come up" % n)


class WindowPlaces(unittest.TestCase):
    # The journeys' fixture and steps, without their journeys.
    setUp = journeys.Journey.setUp
    start = journeys.Journey.start
    first_bar = journeys.Journey.first_bar
    assert_above = journeys.Journey.assert_above
    drag = journeys.Journey.drag

    @classmethod
    def setUpClass(cls):
        set_up_monitors()

    def tearDown(self):
        switch_workspace(0)

    def store_bar_place(self, left, top):
        path = os.path.join(self.root, "config", "venbrook", "venbrook.ini")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(b"[OPTION]\r\nBARLEFT=%d\r\nBARTOP=%d\r\n" % (left, top))

    def stored_bar_place(self):
        if not os.path.exists(self.app.settings_file):
            return None, None
        option = read_ini(self.app.settings_file).get("OPTION", {})
        return option.get("BARLEFT"), option.get("BARTOP")

    def assert_at(self, window, place, what):
        wait_for(lambda: (geometry(window) or (None, None))[:2] == place,
                 "%s to be at %s (it is at %s)" % (what, place, geometry(window)))
        self.assertEqual(absolute_place(window), place, "xwininfo puts %s elsewhere" % what)

    def test_places_across_windows_runs_and_workspaces(self):
        app = self.start()
        bar = self.first_bar()
        # The first start, without a place: centred on the primary monitor.
        self.assert_at(bar, ((640 - BAR[0]) // 2, (1024 - BAR[1]) // 2), "the first bar")

        # Dragged onto the other monitor: stored as soon as the button is up.
        self.drag(bar, (700, -300))
        dragged = ((640 - BAR[0]) // 2 + 700, (1024 - BAR[1]) // 2 - 300)
        wait_for(lambda: self.stored_bar_place() == tuple(str(v) for v in dragged),
                 "the bar's place in the settings file")

        # Web News takes the bar's place, and gives it back there.
        app.choose(bar, BAR_OPTIONS, WEB_NEWS_ITEM, "Web News")
        news = app.window(NEWS, "the web news window")
        app.gone(BAR, "the bar, closed by Web News")
        self.assert_at(news, dragged, "the web news window")
        app.click(news, NEWS_CLOSE)
        bar = app.window(BAR, "the bar, back from Web News")
        self.assert_at(bar, dragged, "the bar back from Web News")

        # The next start: where the user left it.
        app.click(bar, BAR_CLOSE)
        self.assertEqual(app.wait_until_ended("the bar's X"), 0)
        app = self.start()
        bar = self.first_bar()
        self.assert_at(bar, dragged, "the bar at the next start")
        bar_place = geometry(bar)

        # A docked player, the planner and its add-date window: on the bar's
        # monitor, whole, covering neither the bar nor each other.
        app.choose(bar, BAR_OPTIONS, MUSIC_PLAYER_ITEM, "Music Player")
        player = app.window(PLAYER, "the music player")
        self.assert_at(player, (dragged[0], dragged[1] + BAR[1]), "the player, below the bar")
        app.click(player, PLAYER_ATTACH)
        app.choose(bar, BAR_OPTIONS, PLANNER_ITEM, "Planner")
        planner = app.window(PLANNER, "the planner")
        app.click(planner, PLANNER_ADD)
        add = app.window(ADD_DATE, "the add-date window")
        self.assert_above(add, "the add-date window")
        opened = {"the bar": bar, "the player": player, "the planner": planner,
                  "the add-date window": add}
        places = {what: geometry(w) for what, w in opened.items()}
        self.assertEqual(places["the bar"], bar_place)
        for what, g in places.items():
            self.assertTrue(on(RIGHT, g), "%s is not whole on the bar's monitor: %s" % (what, g))
        for (what, g), (other, h) in itertools.combinations(places.items(), 2):
            self.assertFalse(overlap(g, h), "%s and %s overlap: %s, %s" % (what, other, g, h))

        # Every workspace: the bar and the docked player; the planner and the
        # add-date window stay on the first.
        self.assertEqual(workspace(bar), EVERY_WORKSPACE)
        wait_for(lambda: workspace(player) == EVERY_WORKSPACE, "the docked player on every workspace")
        self.assertEqual((workspace(planner), workspace(add)), (0, 0))
        switch_workspace(2)
        wait_for(lambda: not viewable(planner) and not viewable(add),
                 "the planner and the add-date window to stay on the first workspace")
        self.assertTrue(viewable(bar), "the bar is gone on another workspace")
        self.assertTrue(viewable(player), "the docked player is gone on another workspace")
        # Docked, the player follows the bar onto the other monitor.
        self.drag(bar, (-600, 0))
        wait_for(lambda: geometry(player)[:2] == (dragged[0] - 600, dragged[1] + BAR[1]),
                 "the docked player to follow the bar onto the left monitor")
        self.assertTrue(on(LEFT, geometry(player)), "the docked player is not on the left monitor")
        # Detached, the player stays on the workspace where the user is.
        app.click(player, PLAYER_ATTACH)
        wait_for(lambda: workspace(player) == 2, "the detached player to keep to this workspace")
        switch_workspace(0)
        wait_for(lambda: viewable(planner) and viewable(add), "the planner back on the first workspace")
        self.assertFalse(viewable(player), "the detached player followed to the first workspace")
        app.click(add, ADD_DATE_ADD)
        app.gone(ADD_DATE, "the add-date window after Add")

    def test_drags_past_the_edges_are_pulled_back(self):
        """A drag that leaves the bar partly off its monitor, or across both,
        ends with the bar whole on one: the one that holds most of it."""
        self.store_bar_place(700, 400)
        self.start()
        bar = self.first_bar()
        self.assert_at(bar, (700, 400), "the bar")
        right, bottom = 1280 - BAR[0], 1024 - BAR[1]
        # The pointer stops at the X screen's edges; the bar goes on past them
        # by where it was grabbed.
        drags = [
            ((600, 0), (right, 400), "past the right edge of the right monitor"),
            ((0, -600), (right, 0), "past the top edge"),
            ((-1200, 0), (0, 0), "past the left edge of the left monitor"),
            ((0, 1100), (0, bottom), "past the bottom edge"),
            ((500, -400), (640, 545), "across both monitors, more on the right"),
            ((-240, 0), (640 - BAR[0], 545), "across both monitors, more on the left"),
        ]
        for travel, place, what in drags:
            self.drag(bar, travel, lands=False)
            self.assert_at(bar, place, "the bar dragged %s" % what)
            g = geometry(bar)
            self.assertTrue(on(LEFT, g) or on(RIGHT, g), "the bar is not whole on a monitor: %s" % (g,))
        wait_for(lambda: self.stored_bar_place() == (str(640 - BAR[0]), "545"),
                 "the place it was pulled back to in the settings file")

    def choose_scaled(self, window, button, item, what, scale=2):
        """Chooses a menu item with a button of a window shown at scale times its size."""
        left, top, width, height = button
        x, y, _, _ = geometry(window)
        before = set(self.app.visible_windows())
        xdotool("mousemove", "--sync", x + round(scale * px(left + width / 2)),
                y + round(scale * px(top + height / 2)), "click", 1)
        wait_for(lambda: set(self.app.visible_windows()) - before, "the menu for %s to pop up" % what)
        press_keys(*(["Down"] * item), "Return")

    def test_twice_the_scale(self):
        # Stored far right of every monitor: pulled whole onto the nearest.
        self.store_bar_place(5000, 100)
        app = self.start({"QT_SCALE_FACTOR": "2"})
        big = (BAR[0] * 2, BAR[1] * 2)
        bar = app.window(big, "the bar at twice its size")
        self.assert_at(bar, (1280 - big[0], 200), "the scaled bar")
        self.choose_scaled(bar, BAR_OPTIONS, PLANNER_ITEM, "Planner")
        planner = app.window((PLANNER[0] * 2, PLANNER[1] * 2), "the planner at twice its size")
        g = geometry(planner)
        self.assertTrue(on(RIGHT, g), "the scaled planner is not whole on the bar's monitor: %s" % (g,))
        self.assertFalse(overlap(g, geometry(bar)), "the scaled planner covers the bar")

    def test_monitors_of_different_scales(self):
        # The right monitor at scale 2: the bar stored there opens there, at
        # its size, whole; the planner opens beside it on the same monitor.
        self.store_bar_place(700, 100)
        app = self.start({"QT_SCREEN_SCALE_FACTORS": "left=1;right=2"})
        big = (BAR[0] * 2, BAR[1] * 2)
        bar = app.window(big, "the bar at twice its size on the right monitor")
        g = geometry(bar)
        self.assertTrue(on(RIGHT, g), "the bar is not whole on the right monitor: %s" % (g,))
        self.choose_scaled(bar, BAR_OPTIONS, PLANNER_ITEM, "Planner")
        planner = app.window((PLANNER[0] * 2, PLANNER[1] * 2), "the planner at twice its size")
        p = geometry(planner)
        self.assertTrue(on(RIGHT, p), "the planner is not whole on the bar's monitor: %s" % (p,))
        self.assertFalse(overlap(p, g), "the planner covers the bar: %s, bar %s" % (p, g))

        # A place off every monitor, nearer the left one: there, at its own size.
        app.stop()
        self.store_bar_place(5000, 5000)
        app = self.start({"QT_SCREEN_SCALE_FACTORS": "left=1;right=2"})
        bar = self.first_bar()
        self.assertTrue(on(LEFT, geometry(bar)), "the bar is not whole on the left monitor")


if __name__ == "__main__":
    journeys.main(tools=("xdotool", "xprop"), needs=("DISPLAY",))
