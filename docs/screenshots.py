#!/usr/bin/env python3
"""Takes the README's pictures: the bar, the music player and the planner in
each skin that ships, on a private desktop.

    tests/desktop/with-desktop.sh python3 docs/screenshots.py BUILD-DIR

writes docs/skin-<name>.png for every skin the build drew (BUILD-DIR/assets/skins).
"""

import os
import shutil
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "journeys"))
import journeys  # noqa: E402  the desktop helpers the journeys use
from journeys import (BAR, BAR_OPTIONS, MUSIC_PLAYER_ITEM, PLANNER, PLANNER_ITEM,  # noqa: E402
                      PLAYER, Venbrook, run, wait_for, xdotool)

CANVAS = (680, 330)
PLACES = {BAR: (184, 14), PLAYER: (20, 114), PLANNER: (356, 114)}
SONGS = ["Evening Rain.wav", "Morning Walk.mp3", "Theme.mid"]
PLAN = [
    "12/24/26", "Delete #: 0", "Family dinner", "Bring the cake, 7 pm", "-" * 16,
    "01/02/27", "Delete #: 5", "Dentist", "Dr. Lee, room 4", "-" * 16,
]


def place(window, size):
    x, y = PLACES[size]
    xdotool("windowmove", "--sync", window, x, y)
    wait_for(lambda: journeys.geometry(window)[:2] == (x, y), "a window to move")
    return window


def shoot(build, skin, out):
    root = tempfile.mkdtemp(prefix="venbrook shots ")
    try:
        music = os.path.join(root, "music")
        os.makedirs(music)
        for name in SONGS:
            open(os.path.join(music, name), "wb").close()
        config = os.path.join(root, "config", "venbrook")
        os.makedirs(config)
        with open(os.path.join(config, "venbrook.ini"), "wb") as f:
            f.write(("[OPTION]\r\nSKIN=%s\r\nMUSICDIR=%s\r\n" % (skin, music)).encode())
        with open(os.path.join(config, "venbrookplan.ini"), "wb") as f:
            f.write("".join(line + "\r\n" for line in PLAN).encode())

        app = Venbrook(root, root)
        try:
            # Each window opens centred, over the last: move it to its place first.
            bar = place(app.window(BAR, "the main bar"), BAR)
            app.choose(bar, BAR_OPTIONS, MUSIC_PLAYER_ITEM, "the music player")
            place(app.window(PLAYER, "the music player"), PLAYER)
            app.choose(bar, BAR_OPTIONS, PLANNER_ITEM, "the planner")
            place(app.window(PLANNER, "the planner"), PLANNER)
            # The pointer rests outside every window, so no hint is shown.
            xdotool("mousemove", "--sync", CANVAS[0] + 50, CANVAS[1] + 50)
            time.sleep(1)  # a picture, not a verdict: let the last paints land
            run("import", "-silent", "-window", "root", "-crop", "%dx%d+0+0" % CANVAS, "+repage",
                out)
            if not os.path.isfile(out):
                raise SystemExit("import wrote no screenshot")
        finally:
            app.stop()
    finally:
        shutil.rmtree(root, True)


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "build"))
    journeys._build_dir = build
    skins = os.path.join(build, "assets", "skins")
    for name in sorted(os.listdir(skins)):
        out = os.path.join(here, "skin-%s.png" % name)
        shoot(build, os.path.join(skins, name), out)
        print("wrote", out)


if __name__ == "__main__":
    main()
