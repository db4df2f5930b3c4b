#!/usr/bin/env python3
"""Takes the README's pictures on a private desktop: what a first start shows
(the bar with its quick-start menu open, no settings file), and the bar, the
music player and the planner in each skin that ships.

    tests/desktop/with-desktop.sh python3 docs/screenshots.py BUILD-DIR

writes docs/screenshot.png and docs/skin-<name>.png for every skin the build
drew (BUILD-DIR/assets/skins).
"""

import os
import shutil
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "journeys"))
import journeys  # noqa: E402  the desktop helpers the journeys use
from journeys import (BAR, BAR_OPTIONS, BAR_QUICK_START, MUSIC_PLAYER_ITEM,  # noqa: E402
                      PLANNER, PLANNER_ITEM, PLAYER, Venbrook, run, wait_for, xdotool)

CANVAS = (680, 330)
PLACES = {BAR: (184, 14), PLAYER: (20, 114), PLANNER: (356, 114)}
FIRST_CANVAS = (352, 200)
FIRST_PLACE = (20, 14)
SONGS = ["Evening Rain.wav", "Morning Walk.mp3", "Theme.mid"]
PLAN = [
    "12/24/26", "Delete #: 0", "Family dinner", "Bring the cake, 7 pm", "-" * 16,
    "01/02/27", "Delete #: 5", "Dentist", "Dr. Lee, room 4", "-" * 16,
]


def place(window, size, at=None):
    x, y = at or PLACES[size]
    xdotool("windowmove", "--sync", window, x, y)
    wait_for(lambda: journeys.geometry(window)[:2] == (x, y), "a window to move")
    return window


def snap(canvas, out):
    """The top-left of the screen, once the last paints have landed."""
    time.sleep(1)  # a picture, not a verdict
    run("import", "-silent", "-window", "root", "-crop", "%dx%d+0+0" % canvas, "+repage", out)
    if not os.path.isfile(out):
        raise SystemExit("import wrote no screenshot")


def shoot_first_start(build, out):
    """A first start: no settings file; Quick Start pressed."""
    root = tempfile.mkdtemp(prefix="venbrook shots ")
    try:
        app = Venbrook(root, root)
        try:
            bar = place(app.window(BAR, "the main bar"), BAR, FIRST_PLACE)
            before = set(app.visible_windows())
            app.click(bar, BAR_QUICK_START)
            wait_for(lambda: set(app.visible_windows()) - before, "the quick-start menu")
            snap(FIRST_CANVAS, out)
        finally:
            app.stop()
    finally:
        shutil.rmtree(root, True)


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
            snap(CANVAS, out)
        finally:
            app.stop()
    finally:
        shutil.rmtree(root, True)


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "build"))
    journeys._build_dir = build
    out = os.path.join(here, "screenshot.png")
    shoot_first_start(build, out)
    print("wrote", out)
    skins = os.path.join(build, "assets", "skins")
    for name in sorted(os.listdir(skins)):
        out = os.path.join(here, "skin-%s.png" % name)
        shoot(build, os.path.join(skins, name), out)
        print("wrote", out)


if __name__ == "__main__":
    main()
