#!/usr/bin/env python3
"""Venbrook from the keyboard alone, and as a screen reader hears it, on a real
desktop (Xvfb with openbox): from the bar's first key press to a saved planner
entry without the mouse, then the bar's controls read through AT-SPI, the bus
screen readers such as Orca listen on.

Needs a session bus of its own, on which the accessibility bus starts (Debian's
at-spi2-core), and Debian's python3-pyatspi. Run as

    tests/desktop/with-desktop.sh dbus-run-session -- python3 test_screen_reader.py BUILD

The build folder comes from the first argument or VENBROOK_BUILD_DIR.
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "journeys"))
import journeys  # noqa: E402
from journeys import ADD_DATE, BAR, PLANNER, PLAYER, press_keys, type_text, wait_for  # noqa: E402

try:
    import pyatspi
    from gi.repository import GLib
except ImportError:
    sys.exit("pyatspi is missing: install python3-pyatspi and run this with the system's python3")

CREDIT_LINE = "Venbrook by the Venbrook developers, 2026"


def children(node):
    try:
        return [node.getChildAtIndex(i) for i in range(node.childCount)]
    except Exception:  # the program's objects can go away while they are read
        return []


def descendants(node):
    for child in children(node):
        if child is None:
            continue
        yield child
        yield from descendants(child)


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def action_names(node):
    action = node.queryAction()
    return [action.getName(i) for i in range(action.nActions)]


class KeyboardAndScreenReader(unittest.TestCase):
    setUp = journeys.Journey.setUp
    start = journeys.Journey.start

    def reader_app(self, app):
        """The program as the accessibility registry lists it."""
        def find():
            for node in children(pyatspi.Registry.getDesktop(0)):
                try:
                    if node is not None and node.get_process_id() == app.process.pid:
                        return node
                except Exception:
                    pass
            return None
        return wait_for(find, "the program to appear on the accessibility bus", timeout=30)

    def reader_window(self, reader, name):
        def find():
            for node in children(reader):
                if node is not None and node.name == name and showing(node):
                    return node
            return None
        return wait_for(find, "a window named %r on the accessibility bus" % name)

    def test_keys_alone_add_a_planner_entry_and_the_bar_reads_as_buttons(self):
        app = self.start({"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
        bar = app.window(BAR, "the main bar")
        reader = self.reader_app(app)
        # A person starting it can type at it at once.
        app.focus_in(bar, "the main bar as it opens")

        # Alt+O opens Options at its label with "Load Skin" chosen; two down is "Planner".
        before = set(app.visible_windows())
        press_keys("alt+o")
        wait_for(lambda: set(app.visible_windows()) - before, "the options menu")
        press_keys("Down", "Down", "Return")
        planner = app.window(PLANNER, "the planner")
        self.reader_window(reader, "Venbrook - Planner")
        app.focus_in(planner, "the planner")

        # The list has the focus; Tab reaches "Add", Space presses it.
        press_keys("Tab", "space")
        adder = app.window(ADD_DATE, "the add-date window")
        app.focus_in(adder, "the add-date window")
        press_keys("ctrl+a")
        type_text("12/24/26")
        press_keys("Tab")
        type_text("Party")
        press_keys("Tab")
        type_text("at home")
        press_keys("Return")  # in the last box: adds
        app.gone(ADD_DATE, "the add-date window after Return")

        # Back in the planner, where "Add" still has the focus: Tab to "Save".
        app.focus_in(planner, "the planner again")
        press_keys("Tab", "space")
        expected = b"12/24/26\r\nDelete #: 0\r\nParty\r\nat home\r\n----------------\r\n"
        wait_for(lambda: journeys.file_bytes(app.plan_file) == expected, "the saved plan file")

        # Save, Delete, the delete box, "-", then "X".
        press_keys("Tab", "Tab", "Tab", "Tab", "space")
        app.gone(PLANNER, "the planner after its X")
        # The keys go on to the bar, ready for the next menu.
        app.focus_in(bar, "the main bar after the planner's X")

        # The bar as a screen reader reads it.
        bar_node = self.reader_window(reader, "Venbrook")
        # A window reaches AT-SPI as a frame, the role of a top-level window
        # there (it was a "filler" before).
        self.assertEqual(bar_node.getRole(), pyatspi.ROLE_FRAME)
        buttons = {}
        for node in descendants(bar_node):
            if node.getRole() == pyatspi.ROLE_PUSH_BUTTON and showing(node):
                buttons[node.name] = node
        self.assertEqual(sorted(buttons), ["Close", "Minimize", "Options", "Quick Start"])
        for name, node in buttons.items():
            self.assertIn("Press", action_names(node), "%s has no Press action" % name)
            self.assertTrue(node.getState().contains(pyatspi.STATE_FOCUSABLE),
                            "%s takes no focus" % name)
        self.assertEqual(buttons["Options"].description, "Click to see options")
        status = [n for n in descendants(bar_node) if n.getRole() == pyatspi.ROLE_STATUS_BAR]
        self.assertEqual([n.name for n in status], [CREDIT_LINE])
        # The hidden box that holds the skin folder is not shown to the reader.
        boxes = [n for n in descendants(bar_node) if n.getRole() == pyatspi.ROLE_ENTRY]
        self.assertFalse([n for n in boxes if showing(n)], "a hidden box shows")

        # Press, as a screen reader does it, opens the menu; Escape closes it.
        before = set(app.visible_windows())
        action = buttons["Options"].queryAction()
        action.doAction(action_names(buttons["Options"]).index("Press"))
        opened = wait_for(lambda: set(app.visible_windows()) - before, "the menu from Press")
        press_keys("Escape")
        wait_for(lambda: not (set(app.visible_windows()) & opened), "the menu to close")
        self.assertIsNone(app.process.poll(), "the program ended")

    def test_what_the_music_player_says_reaches_the_reader(self):
        """The player's name line is read out as it changes, whatever has the
        focus: a change of its name, whole, reaches the reader once."""
        folder = os.path.join(self.work, "music")
        os.makedirs(folder)
        # Far longer than the line: drawn shortened, read whole.
        long_name = "b, a rather long name for a piece of music, live at the brook.wav"
        for name in ("a.wav", long_name):
            journeys.run("sox", "-n", "-r", "44100", "-c", "2", "-b", "16",
                         os.path.join(folder, name), "synth", "20", "sine", "440", "vol", "0.5")
        config = os.path.join(self.root, "config", "venbrook")
        os.makedirs(config)
        with open(os.path.join(config, "venbrook.ini"), "wb") as f:
            f.write(b"[OPTION]\r\nMUSICDIR=" + folder.encode() + b"\r\n")

        app = self.start({"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
        bar = app.window(BAR, "the main bar")
        reader = self.reader_app(app)
        heard = []

        def window_of(node):
            while node is not None and node.parent is not None \
                    and node.parent.getRole() != pyatspi.ROLE_APPLICATION:
                node = node.parent
            return node

        def name_changed(event):
            # The player's own changes: the bar's clock, ticking meanwhile,
            # changes its name too.
            try:
                if event.source.get_process_id() == app.process.pid \
                        and window_of(event.source).name == "Venbrook - Music Player":
                    heard.append(event.source.name)
            except Exception:
                pass
        pyatspi.Registry.registerEventListener(name_changed, "object:property-change:accessible-name")
        self.addCleanup(pyatspi.Registry.deregisterEventListener, name_changed,
                        "object:property-change:accessible-name")

        def pumped(condition):
            def check():
                while GLib.MainContext.default().iteration(False):
                    pass
                return condition()
            return check

        app.focus_in(bar, "the main bar as it opens")
        before = set(app.visible_windows())
        press_keys("alt+o")
        wait_for(lambda: set(app.visible_windows()) - before, "the options menu")
        press_keys("Down", "Return")  # "Music Player"
        player = app.window(PLAYER, "the music player")
        self.reader_window(reader, "Venbrook - Music Player")
        app.focus_in(player, "the music player")
        del heard[:]

        # The list has the focus: Down chooses the first file, Return plays
        # it, Alt+Right goes on to the next.
        press_keys("Down")
        wait_for(pumped(lambda: "Stopped: a.wav" in heard), "the chosen file to be said")
        press_keys("Return")
        wait_for(pumped(lambda: "Playing: a.wav" in heard), "the playing file to be said")
        press_keys("alt+Right")
        wait_for(pumped(lambda: "Playing: " + long_name in heard), "the next file to be said")
        wait_for(pumped(lambda: True), "the events to settle", timeout=1)
        self.assertEqual(heard, ["Stopped: a.wav", "Playing: a.wav", "Playing: " + long_name])


if __name__ == "__main__":
    journeys.main(tools=("xdotool", "xprop"), needs=("DISPLAY", "DBUS_SESSION_BUS_ADDRESS"))
