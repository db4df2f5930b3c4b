#!/usr/bin/env python3
"""Reaching the running Venbrook from outside, on a real desktop (Xvfb with
openbox): the command line's requests and the desktop entry's actions are
handed to the running program, or start one that then carries them out; a
request that cannot be stored is refused with its own line while the program
carries on.

Each test gives its programs their own settings and runtime folders. Run
under tests/desktop/with-desktop.sh; the build folder comes from the first
argument or VENBROOK_BUILD_DIR.
"""

import configparser
import os
import shlex
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "journeys"))
import journeys  # noqa: E402
from journeys import (BAR, BROWSER, NEWS, PLANNER, PLAYER, QS_SETUP, Venbrook,  # noqa: E402
                      file_bytes, press_keys, type_text, wait_for)

DESKTOP_ENTRY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data",
                             "venbrook.desktop")
REQUESTS = ["--planner", "--news", "--music", "--play-pause", "--next", "--previous", "--stop",
            "--quick-start", "--add-entry"]


def desktop_entry():
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str  # keys keep their case
    entry.read(DESKTOP_ENTRY, encoding="utf-8")
    return entry


class OutsideRequests(unittest.TestCase):
    setUp = journeys.Journey.setUp
    start = journeys.Journey.start
    first_bar = journeys.Journey.first_bar
    music_folder = journeys.Journey.music_folder
    assert_above = journeys.Journey.assert_above

    def request(self, *args):
        """Runs venbrook with args, as a key or a launcher would, with the
        folders of this test's program; returns (exit code, stdout, stderr)."""
        env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(self.root, "config"),
                   XDG_RUNTIME_DIR=os.path.join(self.root, "runtime"), SDL_AUDIODRIVER="dummy")
        env.pop("QT_QPA_PLATFORM", None)
        done = subprocess.run([os.path.join(journeys.build_dir(), "venbrook")] + list(args),
                              cwd=self.work, env=env, capture_output=True, timeout=30)
        return done.returncode, done.stdout.decode(), done.stderr.decode()

    def test_entry_actions_validate_and_each_one_runs(self):
        if shutil.which("desktop-file-validate"):
            checked = subprocess.run(["desktop-file-validate", DESKTOP_ENTRY], capture_output=True)
            self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
        entry = desktop_entry()
        actions = entry["Desktop Entry"]["Actions"].strip(";").split(";")
        self.assertEqual(actions, ["planner", "news", "music", "play-pause", "next"])
        folder = self.music_folder()
        settings = os.path.join(self.root, "config", "venbrook", "venbrook.ini")
        os.makedirs(os.path.dirname(settings))
        with open(settings, "wb") as f:
            f.write(b"[OPTION]\r\nMUSICDIR=" + folder.encode() + b"\r\n")
        app = self.start()
        self.first_bar()

        # What each action leads to: a window on screen, or the player's answer.
        expected = {
            "planner": (0, PLANNER, "The planner is open.\n"),
            "music": (0, PLAYER, "The music player is open.\n"),
            "play-pause": (0, None, "Playing: tone.wav\n"),
            # The player has no Next of its own yet: the action says so.
            "next": (1, None, ""),
            "news": (0, NEWS, "Web News is open.\n"),
        }
        for action in ["planner", "music", "play-pause", "next", "news"]:
            group = entry["Desktop Action " + action]
            self.assertTrue(group["Name"], "action %s has no name" % action)
            words = shlex.split(group["Exec"])
            self.assertEqual(words[0], "venbrook", "action %s runs another program" % action)
            code, out, err = self.request(*words[1:])
            want_code, window, want_out = expected[action]
            self.assertEqual(code, want_code, "action %s ended with %d: %s" % (action, code, err))
            self.assertEqual(out, want_out, "action %s said %r" % (action, out))
            if want_code:
                self.assertTrue(err.startswith("venbrook: ") and err.count("\n") == 1, err)
            if window:
                app.window(window, "the window of action %s" % action)
        # Web News took the bar's place, as from the menu; the program runs on.
        app.gone(BAR, "the bar after Web News")
        self.assertIsNone(app.process.poll(), "the running program ended")

    def test_add_entry_reaches_the_running_program(self):
        app = self.start()
        self.first_bar()
        code, out, err = self.request("--planner")
        self.assertEqual(code, 0, err)
        app.window(PLANNER, "the planner")

        code, out, err = self.request("--add-entry", "12/24/26", "Gift", "Wrap it")
        self.assertEqual((code, out, err), (0, "Added to the planner: 12/24/26 Gift\n", ""))
        self.assertEqual(file_bytes(app.plan_file),
                         b"12/24/26\r\nDelete #: 0\r\nGift\r\nWrap it\r\n----------------\r\n")

        # Text the plan file cannot store is refused on this side, with its own
        # line; nothing reaches the program, which answers the next request.
        code, out, err = self.request("--add-entry", "12/25/26", "Two\nlines")
        self.assertEqual(code, 2)
        self.assertEqual(out, "")
        self.assertEqual(err, "venbrook: Could not add the entry: its name cannot be stored, "
                              "because it holds a line break.\n")
        code, out, err = self.request("--quick-start", "1")
        self.assertEqual(code, 1)
        self.assertIn("slot 1 is empty", err)
        self.assertIsNone(app.process.poll(), "the running program ended")
        self.assertEqual(file_bytes(app.plan_file),
                         b"12/24/26\r\nDelete #: 0\r\nGift\r\nWrap it\r\n----------------\r\n")

    def test_a_request_starts_the_program_when_none_runs(self):
        # Started by its request, it shows the bar, carries it out, and then
        # takes the next one as the running program.
        app = Venbrook(self.root, self.work, None, ["--add-entry", "01/02/27", "Start"])
        self.addCleanup(app.stop)
        self.app = app
        self.first_bar()
        wait_for(lambda: file_bytes(app.plan_file) ==
                 b"01/02/27\r\nDelete #: 0\r\nStart\r\n\r\n----------------\r\n",
                 "the entry in the plan file")
        code, out, err = self.request("--music")
        self.assertEqual((code, out, err), (0, "The music player is open.\n", ""))
        app.window(PLAYER, "the player the next request asked for")
        self.assertIsNone(app.process.poll(), "the program ended")

    def test_a_slot_filled_from_the_installed_applications_by_keys_alone(self):
        data = os.path.join(self.root, "data")
        os.makedirs(os.path.join(data, "applications"))
        for name, words in [("Calculator", "sh -c true"), ("Text Editor", "sh --edit %F")]:
            with open(os.path.join(data, "applications", name.split()[0] + ".desktop"), "w") as f:
                f.write("[Desktop Entry]\nType=Application\nName=%s\nExec=%s\n" % (name, words))
        app = self.start({"XDG_DATA_HOME": data, "XDG_DATA_DIRS": os.path.join(self.root, "none")})
        bar = self.first_bar()
        app.focus_in(bar, "the main bar as it opens")
        # Alt+Q opens Quick Start with "Q.S. Setup" chosen.
        before = set(app.visible_windows())
        press_keys("alt+q")
        wait_for(lambda: set(app.visible_windows()) - before, "the quick-start menu")
        press_keys("Return")
        setup = app.window(QS_SETUP, "the quick-start setup window")
        app.focus_in(setup, "the setup window")
        # From slot 1's box, Tab is its "Apps".
        press_keys("Tab", "space")
        chooser = app.window(BROWSER, "the installed applications")  # the browser's size
        app.focus_in(chooser, "the installed applications")
        type_text("edit")
        press_keys("Return")
        setup = app.window(QS_SETUP, "the setup window back")
        app.focus_in(setup, "the setup window back")
        # Shift+Tab back to slot 1's box, where Return saves.
        press_keys("shift+Tab", "Return")
        qs = wait_for(lambda: os.path.exists(app.settings_file) and app.settings().get("QS"),
                      "the settings after Save")
        self.assertEqual((qs.get("QS1"), qs.get("QS1N")), ("sh --edit", "Text Editor"))

    def test_help_lists_the_requests(self):
        code, out, err = self.request("--help")
        self.assertEqual(code, 0, err)
        for option in REQUESTS:
            self.assertIn(option, out)


if __name__ == "__main__":
    journeys.main(tools=("xdotool", "xprop", "sox"), needs=("DISPLAY",))
