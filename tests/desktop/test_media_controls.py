#!/usr/bin/env python3
"""Venbrook's music player as the desktop's media controls reach it, on the
real program: a folder of three short files plays through to its end, and
playerctl, which speaks MPRIS as media keys and panels do, reads and controls
the running player.

Needs a session bus of its own and Debian's playerctl. Run as

    tests/desktop/with-desktop.sh dbus-run-session -- python3 test_media_controls.py BUILD

The build folder comes from the first argument or VENBROOK_BUILD_DIR.
"""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "journeys"))
import journeys  # noqa: E402
from journeys import BAR, PLAYER, press_keys, run, wait_for  # noqa: E402


def playerctl(*args):
    """What playerctl says of the player, or None when it fails."""
    done = subprocess.run(["playerctl", "-p", "venbrook", *args], capture_output=True,
                          timeout=20, text=True)
    return done.stdout.strip() if done.returncode == 0 else None


class MediaControls(unittest.TestCase):
    setUp = journeys.Journey.setUp
    start = journeys.Journey.start

    def music(self, names, seconds):
        folder = os.path.join(self.work, "music")
        os.makedirs(folder)
        for name in names:
            run("sox", "-n", "-r", "44100", "-c", "2", "-b", "16", os.path.join(folder, name),
                "synth", str(seconds), "sine", "440", "vol", "0.5")
            self.assertTrue(os.path.isfile(os.path.join(folder, name)), "sox made no sound file")
        config = os.path.join(self.root, "config", "venbrook")
        os.makedirs(config)
        with open(os.path.join(config, "venbrook.ini"), "wb") as f:
            f.write(b"[OPTION]\r\nMUSICDIR=" + folder.encode() + b"\r\n")
        return folder

    def open_player(self):
        app = self.start()
        bar = app.window(BAR, "the main bar")
        app.focus_in(bar, "the main bar as it opens")
        before = set(app.visible_windows())
        press_keys("alt+o")
        wait_for(lambda: set(app.visible_windows()) - before, "the options menu")
        press_keys("Down", "Return")  # "Music Player"
        app.window(PLAYER, "the music player")
        wait_for(lambda: playerctl("status") == "Stopped", "playerctl to find the player")
        return app

    def test_three_files_play_through_and_playerctl_controls_them(self):
        self.music(["a.wav", "b.wav", "c.wav"], 1)
        app = self.open_player()

        # Play with nothing chosen: the list from its first file to its end.
        self.assertEqual(playerctl("play"), "")
        heard = []

        def stopped_after_playing():
            status, title = playerctl("status"), playerctl("metadata", "title")
            if status == "Playing" and title and (not heard or heard[-1] != title):
                heard.append(title)
            return status == "Stopped" and heard
        wait_for(stopped_after_playing, "the three files to play through", timeout=30)
        self.assertEqual(heard, ["a", "b", "c"])
        self.assertEqual(playerctl("metadata", "xesam:url"),
                         "file://" + os.path.join(self.work, "music", "c.wav").replace(" ", "%20"))

        # Stopped, previous and next choose; play plays the chosen file.
        self.assertEqual(playerctl("previous"), "")
        self.assertEqual(playerctl("metadata", "title"), "b")
        self.assertEqual(playerctl("status"), "Stopped")
        self.assertEqual(playerctl("play"), "")
        self.assertEqual(playerctl("status"), "Playing")
        self.assertEqual(playerctl("next"), "")
        self.assertEqual(playerctl("metadata", "title"), "c")
        self.assertEqual(playerctl("status"), "Playing")
        self.assertEqual(playerctl("pause"), "")
        self.assertEqual(playerctl("status"), "Paused")
        self.assertEqual(playerctl("stop"), "")
        self.assertEqual(playerctl("status"), "Stopped")
        self.assertIsNone(app.process.poll(), "the program ended")

        # The player's X takes it off the bus.
        press_keys("alt+F4")
        app.gone(PLAYER, "the player after Alt+F4")
        wait_for(lambda: "venbrook" not in (subprocess.run(["playerctl", "-l"], capture_output=True,
                                                           text=True).stdout.split()),
                 "the player to leave the bus")


if __name__ == "__main__":
    journeys.main(tools=("xdotool", "sox", "playerctl"), needs=("DISPLAY", "DBUS_SESSION_BUS_ADDRESS"))
