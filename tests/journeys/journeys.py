#!/usr/bin/env python3
"""Venbrook end to end: the built program on a real desktop (Xvfb with
openbox), driven from outside with xdotool as a person would drive it.

Each journey starts build/venbrook with a fresh settings folder, clicks the
controls where they are drawn (their places in twips, 15 to a pixel, from the
window's top-left corner), opens the popup menus with the keyboard, types into
the boxes, and checks what a person would see and what lands on disk.

Run under tests/desktop/with-desktop.sh. The build folder comes from
VENBROOK_BUILD_DIR or from the first argument.
"""

import http.server
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

TWIPS_PER_PIXEL = 15
NEWS_PATH = "/quillstone/news.html"


def px(twips):
    return twips / TWIPS_PER_PIXEL


def size_of(width_tw, height_tw):
    return (round(px(width_tw)), round(px(height_tw)))


# Window sizes in pixels, from their sizes in twips.
BAR = size_of(4680, 1185)
QS_SETUP = size_of(4680, 2235)
BROWSER = size_of(4680, 4035)
NAMES = size_of(4680, 2400)
LOAD_SKIN = size_of(4680, 2145)
PLAYER = size_of(4680, 3045)
PLAYER_COMPACT = size_of(4680, 1140)
MUSIC_SETUP = size_of(4680, 2415)
NEWS = size_of(4680, 4275)
PLANNER = size_of(4560, 2940)
ADD_DATE = size_of(4575, 2010)
WINDOW_SIZES = {BAR, QS_SETUP, BROWSER, NAMES, LOAD_SKIN, PLAYER, PLAYER_COMPACT, MUSIC_SETUP, NEWS,
                PLANNER, ADD_DATE}

# Controls as (left, top, width, height) in twips, relative to their window.
BAR_TITLE = (120, 120, 1800, 255)  # the left part of the strip, clear of "-" and "X"
BAR_CLOSE = (4320, 150, 255, 255)
BAR_QUICK_START = (120, 480, 975, 255)
BAR_OPTIONS = (1200, 480, 975, 255)
CLOCK = (3600, 480, 975, 255)

QS_COMMAND = [(480, top, 2775, 285) for top in (480, 840, 1200, 1560)]
QS_SEARCH = [(3960, top, 615, 255) for top in (480, 840, 1200, 1560)]
QS_SET_NAMES = (1080, 1920, 975, 255)
QS_SAVE = (2280, 1920, 975, 255)
QS_CLOSE = (4320, 150, 255, 255)

BROWSER_FILES = (120, 2160, 4455, 1455)
BROWSER_SAVE = (1920, 3720, 855, 255)

NAMES_BOX = [(480, top, 4095, 285) for top in (600, 960, 1320, 1680)]
NAMES_SAVE = (1800, 2040, 1095, 255)

SKIN_FOLDERS = (120, 480, 4455, 1215)
SKIN_SET = (1200, 1800, 2415, 255)

PLAYER_PLAY = (120, 840, 735, 255)
PLAYER_PAUSE = (840, 840, 735, 255)
PLAYER_STOP = (1560, 840, 735, 255)
PLAYER_SETUP = (2280, 840, 735, 255)
PLAYER_ATTACH = (3000, 840, 735, 255)
PLAYER_MINI = (3720, 840, 855, 255)
PLAYER_FILES = (120, 1200, 4455, 1785)
PLAYER_CLOSE = (4320, 150, 255, 255)

MUSIC_FOLDERS = (120, 480, 4455, 1440)
MUSIC_SET_DIRECTORY = (3240, 2040, 1335, 255)

NEWS_ADDRESS = (120, 480, 4455, 285)
NEWS_TEXT = (120, 840, 4455, 2655)
NEWS_GET = (1320, 3600, 2055, 255)
NEWS_CLOSE = (4320, 150, 255, 255)

PLANNER_ADD = (120, 2280, 855, 255)
PLANNER_SAVE = (1080, 2280, 855, 255)
PLANNER_DELETE = (3120, 2280, 855, 255)
PLANNER_DELETE_BOX = (4080, 2280, 375, 285)
PLANNER_CLOSE = (4200, 150, 255, 255)

ADD_DATE_DATE = (960, 480, 1095, 285)
ADD_DATE_ADD = (1800, 1680, 735, 255)

# Items of the two popup menus, counted from the top.
QS_SETUP_ITEM, SLOT_1_ITEM, SLOT_2_ITEM, REFRESH_ITEM = 1, 2, 3, 6
LOAD_SKIN_ITEM, MUSIC_PLAYER_ITEM, PLANNER_ITEM, WEB_NEWS_ITEM = 1, 2, 3, 4

SKIN_COLOUR = (0x33, 0x66, 0xCC)

# The player mixes 2048 frames of 16-bit stereo at a time.
MIXING_BLOCK_BYTES = 2048 * 4


def run(*args, timeout=20, input_bytes=None):
    done = subprocess.run(list(args), capture_output=True, timeout=timeout, input=input_bytes)
    return done.stdout


def xdotool(*args):
    return run("xdotool", *[str(a) for a in args]).decode(errors="replace")


def wait_for(condition, what, timeout=15.0):
    """Polls condition until it gives a true value, which it returns; fails
    saying what was awaited. The X server sends nothing we could wait on."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("waited %.0f s for %s" % (timeout, what))
        time.sleep(0.05)


def geometry(window):
    values = {}
    for line in xdotool("getwindowgeometry", "--shell", window).splitlines():
        key, _, value = line.partition("=")
        values[key] = value
    try:
        return (int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"]))
    except (KeyError, ValueError):
        return None  # the window went away meanwhile


def cpu_ticks(pid):
    """The CPU time a process has used so far, in clock ticks (user + system)."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rpartition(")")[2].split()
    return int(fields[11]) + int(fields[12])


def maps_hold(pid, library):
    with open("/proc/%d/maps" % pid) as f:
        return library in f.read()


def net_wm_state(window):
    return run("xprop", "-id", window, "_NET_WM_STATE").decode(errors="replace")


def is_above(window):
    return "_NET_WM_STATE_ABOVE" in net_wm_state(window)


def press_keys(*keys):
    xdotool("key", "--delay", "40", *keys)


def type_text(text):
    xdotool("type", "--delay", "20", text)


def screen_size():
    width, height = xdotool("getdisplaygeometry").split()
    return int(width), int(height)


def screenshot(left, top, width, height):
    """The screen's pixels in a rectangle, as a function (x, y) -> (r, g, b)."""
    return pixels_of(run("import", "-silent", "-window", "root", "-crop",
                         "%dx%d+%d+%d" % (width, height, left, top), "+repage", "-depth", "8",
                         "ppm:-"))


def picture(path):
    """A picture file's pixels, as a function (x, y) -> (r, g, b)."""
    return pixels_of(run("convert", path, "-depth", "8", "ppm:-"))


def pixels_of(data):
    """The pixels of a PPM picture, as a function (x, y) -> (r, g, b)."""
    # P6 header: magic, width, height, maximum, each followed by white space.
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    at += 1
    assert fields[0] == b"P6", "the picture is not a PPM picture"
    shot_width = int(fields[1])
    pixels = data[at:]

    def pixel(x, y):
        i = (y * shot_width + x) * 3
        return tuple(pixels[i:i + 3])
    return pixel


def read_ini(path):
    """Sections and keys of a settings file, both folded to upper case."""
    sections, current = {}, None
    with open(path, "rb") as f:
        text = f.read().decode("utf-8")
    for line in text.split("\r\n"):
        if line.startswith("[") and line.endswith("]"):
            current = sections.setdefault(line[1:-1].upper(), {})
        elif "=" in line and current is not None:
            key, _, value = line.partition("=")
            # As Windows reads it: one pair of surrounding quotes is not part of the value.
            if len(value) >= 2 and value[0] in "\"'" and value[-1] == value[0]:
                value = value[1:-1]
            current[key.upper()] = value
    return sections


def file_bytes(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return None


class NewsServer:
    """A local web server with one news page, which records every path asked of it."""

    def __init__(self, page):
        self.page = page
        self.requests = []
        owner = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                owner.requests.append(self.path)
                if self.path == NEWS_PATH:
                    body, status = owner.page, 200
                else:
                    body, status = b"not here", 404
                self.send_response(status)
                self.send_header("Content-Type", "text/html; charset=utf-8")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    @property
    def address(self):
        return "http://127.0.0.1:%d%s" % (self.server.server_address[1], NEWS_PATH)

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class Venbrook:
    """The built program, running with its own settings folder and working folder."""

    def __init__(self, root, workdir, extra_env=None, args=()):
        self.config = os.path.join(root, "config")
        os.makedirs(self.config, exist_ok=True)
        env = dict(os.environ)
        for name in ("QT_QPA_PLATFORM", "http_proxy", "HTTP_PROXY", "no_proxy", "NO_PROXY",
                     "all_proxy", "ALL_PROXY"):
            env.pop(name, None)
        env["XDG_CONFIG_HOME"] = self.config
        runtime = os.path.join(root, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        env["XDG_RUNTIME_DIR"] = runtime
        env.setdefault("SDL_AUDIODRIVER", "dummy")
        env.update(extra_env or {})
        self.process = subprocess.Popen([os.path.join(build_dir(), "venbrook")] + list(args),
                                        cwd=workdir, env=env, stdin=subprocess.DEVNULL)
        self.known = {}

    @property
    def settings_file(self):
        return os.path.join(self.config, "venbrook", "venbrook.ini")

    @property
    def plan_file(self):
        return os.path.join(self.config, "venbrook", "venbrookplan.ini")

    def settings(self):
        return read_ini(self.settings_file)

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait(10)

    def visible_windows(self):
        if self.process.poll() is not None:
            return []
        out = xdotool("search", "--onlyvisible", "--pid", self.process.pid)
        return out.split()

    def windows_of_size(self, size):
        """The visible windows of this size (of any size for None); every
        window of the program has a title that begins with "Venbrook"."""
        if self.process.poll() is not None:
            return []
        titled = xdotool("search", "--all", "--onlyvisible", "--pid", self.process.pid,
                         "--name", "^Venbrook").split()
        found = []
        for w in titled:
            g = geometry(w)
            if g and (size is None or (g[2], g[3]) == size):
                found.append(w)
        return found

    def window(self, size, what):
        """The one visible window of this size, once it is on the screen."""
        found = wait_for(lambda: self.windows_of_size(size), "%s to come up" % what)
        return found[0]

    def gone(self, size, what):
        wait_for(lambda: not self.windows_of_size(size), "%s to go away" % what)

    def click(self, window, control, button=1):
        """Clicks at the centre of a control given in twips."""
        left, top, width, height = control
        g = geometry(window)
        assert g, "the window to click in is gone"
        x = g[0] + round(px(left + width / 2))
        y = g[1] + round(px(top + height / 2))
        xdotool("mousemove", "--sync", x, y, "click", button)

    def click_first_row(self, window, list_control):
        """Clicks the top row of a list box: a few pixels below its top edge."""
        left, top, width, _ = list_control
        g = geometry(window)
        xdotool("mousemove", "--sync", g[0] + round(px(left + width / 2)), g[1] + round(px(top)) + 8,
                "click", 1)

    def focus_in(self, window, what):
        """Waits until keys go to the window: the window manager gives the
        focus on a click, a little after it."""
        wait_for(lambda: xdotool("getwindowfocus").strip() == window,
                 "the keyboard focus to reach %s" % what)

    def type_into(self, window, box, text):
        """Clicks into a text box, selects what it holds and types over it."""
        self.click(window, box)
        self.focus_in(window, "the window of the text box")
        press_keys("ctrl+a")
        type_text(text) if text else press_keys("BackSpace")

    def choose(self, bar, button, item, what):
        """Pops up a menu with a button of the bar and chooses an item by keyboard."""
        before = set(self.visible_windows())
        self.click(bar, button)
        wait_for(lambda: set(self.visible_windows()) - before, "the menu for %s to pop up" % what)
        press_keys(*(["Down"] * item), "Return")

    def open_folder(self, window, folders, moves):
        """Opens a subfolder in a folder list: a click gives the list the focus,
        the keys walk to the folder (End is the last subfolder) and Return opens it."""
        self.click_first_row(window, folders)
        self.focus_in(window, "the window of the folder list")
        press_keys(*moves, "Return")

    def question(self, what):
        """The program's message box, once it is up and has the keyboard: the
        one visible window titled Venbrook that has none of its windows' sizes."""
        def find():
            return [w for w in self.windows_of_size(None) if (geometry(w) or (0, 0, 0, 0))[2:]
                    not in WINDOW_SIZES]
        box = wait_for(find, "%s to come up" % what)[0]
        self.focus_in(box, what)
        return box

    def answer(self, box, keys, what):
        """Answers a message box with keys ("Return" saves, "alt+d" discards,
        "Escape" cancels) and waits until it has gone."""
        press_keys(keys)
        wait_for(lambda: box not in self.visible_windows(), "%s to go away" % what)

    def wait_until_ended(self, what, timeout=10):
        try:
            self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError("the program still runs %d s after %s" % (timeout, what))
        return self.process.returncode


_build_dir = None


def build_dir():
    return _build_dir


def shipped_skin(name):
    """A skin that ships, as the build draws it beside the program."""
    return os.path.join(build_dir(), "assets", "skins", name)


class Journey(unittest.TestCase):
    """A fresh folder for each journey, and a program that ends with it."""

    def setUp(self):
        # A blank in the path, as in many people's folders.
        self.root = tempfile.mkdtemp(prefix="venbrook journey ")
        self.work = os.path.join(self.root, "work")
        os.makedirs(self.work)
        self.app = None
        self.addCleanup(shutil.rmtree, self.root, True)

    def start(self, extra_env=None):
        self.app = Venbrook(self.root, self.work, extra_env)
        self.addCleanup(self.app.stop)
        return self.app

    # Things a journey sets up on disk --------------------------------------

    def program_that_marks(self, path, mark_file):
        """An executable script that writes its arguments into mark_file."""
        with open(path, "w") as f:
            f.write('#!/bin/sh\nprintf "%%s\\n" "$@" > "%s.part" && mv "%s.part" "%s"\n'
                    % (mark_file, mark_file, mark_file))
        os.chmod(path, 0o755)
        return path

    def skin_folder(self, name="skin"):
        folder = os.path.join(self.work, name)
        os.makedirs(folder)
        run("convert", "-size", "%dx%d" % BAR, "xc:#%02x%02x%02x" % SKIN_COLOUR,
            "BMP3:" + os.path.join(folder, "main.bmp"))
        self.assertTrue(os.path.isfile(os.path.join(folder, "main.bmp")), "convert made no bitmap")
        return folder

    def music_folder(self, name="music"):
        folder = os.path.join(self.work, name)
        os.makedirs(folder)
        run("sox", "-n", "-r", "44100", "-c", "2", "-b", "16", os.path.join(folder, "tone.wav"),
            "synth", "20", "sine", "440", "vol", "0.5")
        self.assertTrue(os.path.isfile(os.path.join(folder, "tone.wav")), "sox made no sound file")
        return folder

    # Checks on what a person sees ------------------------------------------

    def assert_centred(self, window, what):
        screen_w, screen_h = screen_size()
        x, y, w, h = geometry(window)
        self.assertLessEqual(abs(x - (screen_w - w) // 2), 1, "%s is not centred across" % what)
        self.assertLessEqual(abs(y - (screen_h - h) // 2), 1, "%s is not centred down" % what)

    def assert_above(self, window, what):
        wait_for(lambda: is_above(window), "%s to be kept above other windows" % what)

    def bar_shows_skin(self, bar, skin=None):
        """Whether the bar's bare background (where no control covers it) shows
        the skin: the picture of a skin folder, or the colour of skin_folder()'s."""
        x, y, w, h = geometry(bar)
        pixel = screenshot(x, y, w, h)
        wanted = picture(os.path.join(skin, "main.bmp")) if skin else lambda sx, sy: SKIN_COLOUR
        # The corners and the gap between "Options" and the clock.
        spots = [(2, 2), (w - 3, h - 3), (2, h - 3), (round(px(2900)), round(px(600)))]
        return all(pixel(sx, sy) == wanted(sx, sy) for sx, sy in spots)

    # Steps every journey takes ---------------------------------------------

    def first_bar(self):
        bar = self.app.window(BAR, "the main bar")
        self.assert_above(bar, "the main bar")
        return bar

    def drag(self, window, travel, watched=(), step_pause=0.05, lands=True):
        """Drags a window by its title strip in steps, as a hand would. While
        the button is down, samples where the X server has the watched windows
        (and the dragged one first); returns those samples, one tuple of (x, y)
        places per look."""
        wx, wy, _, _ = geometry(window)
        grab = (wx + round(px(600)), wy + round(px(240)))
        steps = ["mousemove", "--sync", grab[0], grab[1], "mousedown", 1]
        for i in range(1, 7):
            steps += ["sleep", str(step_pause), "mousemove", grab[0] + travel[0] * i // 6,
                      grab[1] + travel[1] * i // 6]
        steps += ["sleep", str(max(step_pause, 0.1)), "mouseup", 1]
        hand = subprocess.Popen(["xdotool"] + [str(a) for a in steps])
        samples = []
        while hand.poll() is None:
            look = tuple((geometry(w) or (None, None))[:2] for w in (window,) + tuple(watched))
            samples.append(look)
        self.assertEqual(hand.wait(), 0, "xdotool could not drag")
        if lands:
            wait_for(lambda: geometry(window)[:2] == (wx + travel[0], wy + travel[1]),
                     "the window to follow the drag")
        return samples

    def drag_bar(self, bar, travel):
        self.drag(bar, travel)

    def face(self, window, control):
        """The pixels of a control (twips, relative to the window) as shown now."""
        x, y, _, _ = geometry(window)
        left, top, width, height = (round(px(v)) for v in control)
        pixel = screenshot(x + left, y + top, width, height)
        return [pixel(i, j) for j in range(height) for i in range(width)]

    def assert_clock_ticks(self, bar):
        """The clock's face changes within a few seconds: it shows the seconds."""
        x, y, _, _ = geometry(bar)
        left, top, width, height = (round(px(v)) for v in CLOCK)

        def face():
            pixel = screenshot(x + left, y + top, width, height)
            return [pixel(i, j) for j in range(height) for i in range(width)]
        first = face()
        wait_for(lambda: face() != first, "the clock to tick", timeout=5)

    def close_bar_and_see_program_end(self, bar):
        self.app.click(bar, BAR_CLOSE)
        self.assertEqual(self.app.wait_until_ended("its last window closed"), 0,
                         "the program did not end cleanly")

    # Journeys of one subsystem each ------------------------------------------

    def set_up_quick_start(self, bar, typed_command):
        """Q.S. Setup: slot 1 typed, slot 2 picked in the program browser, both
        saved, then the names of both; closing the setup brings the bar back."""
        app = self.app
        app.choose(bar, BAR_QUICK_START, QS_SETUP_ITEM, "Q.S. Setup")
        setup = app.window(QS_SETUP, "the quick-start setup window")
        app.gone(BAR, "the main bar, closed by Q.S. Setup")
        self.assert_above(setup, "the quick-start setup window")

        app.type_into(setup, QS_COMMAND[0], typed_command)
        # Slot 2 from the program browser, which opens at the folder of the
        # slot's program: here an older choice, in the working folder.
        app.type_into(setup, QS_COMMAND[1], '"%s" --old' % os.path.join(self.work, "picked.sh"))
        app.click(setup, QS_SEARCH[1])
        browser = app.window(BROWSER, "the program browser")
        app.gone(QS_SETUP, "the setup window, hidden while the browser is open")
        app.click_first_row(browser, BROWSER_FILES)
        app.click(browser, BROWSER_SAVE)
        app.gone(BROWSER, "the program browser after Save")
        setup = app.window(QS_SETUP, "the setup window back from the browser")

        app.click(setup, QS_SAVE)
        ini = wait_for(lambda: os.path.exists(app.settings_file) and app.settings(),
                       "the settings file after Save")
        return setup, ini

    def save_names(self, setup, names):
        """Set Names: types the names of the first slots and saves them; the
        setup window comes back."""
        app = self.app
        app.click(setup, QS_SET_NAMES)
        window = app.window(NAMES, "the quick-start names window")
        app.gone(QS_SETUP, "the setup window, hidden while the names window is open")
        for box, name in zip(NAMES_BOX, names):
            app.type_into(window, box, name)
        app.click(window, NAMES_SAVE)
        app.gone(NAMES, "the names window after Save Names")
        return app.window(QS_SETUP, "the setup window back from the names window")

    def test_quick_start(self):
        """Quick start: two programs and their names set up, both started.

        Slot 1 is typed, slot 2 picked in the program browser; the names are
        saved in the names window and the programs started from the menu."""
        typed_mark = os.path.join(self.root, "typed ran")
        picked_mark = os.path.join(self.work, "picked ran")
        typed = self.program_that_marks(os.path.join(self.root, "typed.sh"), typed_mark)
        picked = self.program_that_marks(os.path.join(self.work, "picked.sh"), picked_mark)
        app = self.start()
        bar = self.first_bar()

        # A blank in the folder's name: the typed command quotes the program.
        setup, ini = self.set_up_quick_start(bar, '"%s" one "two words"' % typed)
        qs = ini.get("QS", {})
        self.assertEqual(qs.get("QS1"), '"%s" one "two words"' % typed)
        self.assertEqual(qs.get("QS2"), '"%s"' % picked, "the browser's pick was not saved for slot 2")
        self.assertEqual((qs.get("QS3"), qs.get("QS4")), ("", ""), "every slot is saved, empty or not")

        setup = self.save_names(setup, ["Typed & Co", "Picked"])
        qs = app.settings().get("QS", {})
        self.assertEqual([qs.get("QS%dN" % n) for n in range(1, 5)], ["Typed & Co", "Picked", "", ""])
        self.assertEqual(qs.get("QS1"), '"%s" one "two words"' % typed, "Save Names touched a command")

        app.click(setup, QS_CLOSE)
        app.gone(QS_SETUP, "the setup window after X")
        bar = app.window(BAR, "the main bar, back after the setup window closed")
        self.assert_centred(bar, "the main bar")

        app.choose(bar, BAR_QUICK_START, SLOT_1_ITEM, "slot 1")
        wait_for(lambda: os.path.exists(typed_mark), "the typed program to run")
        self.assertEqual(file_bytes(typed_mark), b"one\ntwo words\n", "the arguments arrived wrong")
        app.choose(bar, BAR_QUICK_START, SLOT_2_ITEM, "slot 2")
        wait_for(lambda: os.path.exists(picked_mark), "the picked program to run")
        # The bar stays as it was after a launch.
        self.assertEqual(app.windows_of_size(BAR), [bar])
        self.close_bar_and_see_program_end(bar)

    def pick_skin(self, bar, moves):
        """Options, Load Skin: open a folder from where the list starts and set it."""
        app = self.app
        app.choose(bar, BAR_OPTIONS, LOAD_SKIN_ITEM, "Load Skin")
        window = app.window(LOAD_SKIN, "the Load Skin window")
        app.gone(BAR, "the main bar, closed by Load Skin")
        app.open_folder(window, SKIN_FOLDERS, moves)
        app.click(window, SKIN_SET)
        app.gone(LOAD_SKIN, "the Load Skin window after Set Skin")
        return app.window(BAR, "the main bar, back after Set Skin")

    # Load Skin opens at the skin worn, brook, the last folder of its list:
    # up to the folder of the shipped skins, open it, type the other's name.
    TO_EMBER = ["End", "Up", "Return", "e"]

    def test_skin(self):
        """Skins: the first start wears brook; a chosen skin shows on the bar at
        once and at the next start."""
        brook, ember = shipped_skin("brook"), shipped_skin("ember")
        app = self.start()
        bar = self.first_bar()
        wait_for(lambda: self.bar_shows_skin(bar, brook), "the first bar to wear brook")

        bar = self.pick_skin(bar, self.TO_EMBER)
        self.assertEqual(app.settings().get("OPTION", {}).get("SKIN"), ember)
        wait_for(lambda: self.bar_shows_skin(bar, ember), "the bar to show the chosen skin")
        self.assert_above(bar, "the skinned bar")
        self.assert_centred(bar, "the skinned bar")
        self.close_bar_and_see_program_end(bar)

        # Next start: the stored skin comes up with the bar.
        app = self.start()
        bar = self.first_bar()
        wait_for(lambda: self.bar_shows_skin(bar, ember), "the bar to come up skinned")
        self.close_bar_and_see_program_end(bar)

    def set_music_folder(self, bar, moves):
        """Options, Music Player, Setup: open a subfolder and set it; the player
        comes back listing it."""
        app = self.app
        app.choose(bar, BAR_OPTIONS, MUSIC_PLAYER_ITEM, "Music Player")
        player = app.window(PLAYER, "the music player")
        self.assertEqual(app.windows_of_size(BAR), [bar], "the music player closed the bar")
        self.assert_above(player, "the music player")
        app.click(player, PLAYER_SETUP)
        setup = app.window(MUSIC_SETUP, "the music folder setup window")
        app.gone(PLAYER, "the player, closed by Setup")
        app.open_folder(setup, MUSIC_FOLDERS, moves)
        app.click(setup, MUSIC_SET_DIRECTORY)
        app.gone(MUSIC_SETUP, "the setup window after Set Directory")
        return app.window(PLAYER, "the music player, back after Set Directory")

    def play_and_hear(self, player, sound_file):
        """Chooses the first file, plays it and hears it; pausing brings silence.
        The audio libraries are loaded only once the file is opened."""
        app = self.app
        first_row = self.face(player, (PLAYER_FILES[0], PLAYER_FILES[1], PLAYER_FILES[2], 150))
        app.click_first_row(player, PLAYER_FILES)
        # The click has been handled once the row shows as selected; the player
        # is up and a file chosen, and still no audio library is loaded.
        wait_for(lambda: self.face(player, (PLAYER_FILES[0], PLAYER_FILES[1], PLAYER_FILES[2], 150))
                 != first_row, "the first row to show as selected")
        self.assertFalse(maps_hold(app.process.pid, "libSDL2"),
                         "the audio libraries were loaded before a file was opened")
        app.click(player, PLAYER_PLAY)
        wait_for(lambda: maps_hold(app.process.pid, "libSDL2"),
                 "the audio libraries to load when the file is opened")

        def sound_so_far():
            data = file_bytes(sound_file) or b""
            return len(data) > 44100 and data.strip(b"\0") != b""
        wait_for(sound_so_far, "non-zero samples in the sound output")
        start = len(file_bytes(sound_file))
        wait_for(lambda: len(file_bytes(sound_file)) > start + 4 * 44100,
                 "the sound output to go on growing while playing")

        app.click(player, PLAYER_PAUSE)
        # The pause point: where the output has gone silent for two mixing
        # blocks, so what was mixed before the press is out.
        def quiet_tail():
            data = file_bytes(sound_file) or b""
            tail = data[-2 * MIXING_BLOCK_BYTES:]
            return len(data) if len(tail) == 2 * MIXING_BLOCK_BYTES and not tail.strip(b"\0") else 0
        paused_at = wait_for(quiet_tail, "the output to go silent after Pause")
        # SDL goes on writing the (silent) output of a paused player.
        wait_for(lambda: len(file_bytes(sound_file)) > paused_at + 4 * 44100,
                 "the output to go on while paused")
        after = file_bytes(sound_file)[paused_at:]
        self.assertEqual(after.strip(b"\0"), b"", "sound went on after Pause")

    def test_music(self):
        """Music: a folder set, a file heard, the docked player following the bar.

        X on the bar leaves the player running; the player's X brings the bar back."""
        folder = self.music_folder()
        sound_out = os.path.join(self.root, "sound.raw")
        app = self.start({"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": sound_out})
        bar = self.first_bar()
        player = self.set_music_folder(bar, ["End"])
        self.assertEqual(app.settings().get("OPTION", {}).get("MUSICDIR"), folder)
        self.play_and_hear(player, sound_out)

        # Compact, then docked under the bar.
        app.click(player, PLAYER_MINI)
        wait_for(lambda: geometry(player)[3] == PLAYER_COMPACT[1], "the player to shrink")
        app.click(player, PLAYER_ATTACH)

        def docked():
            bx, by, _, bh = geometry(bar)
            x, y, _, _ = geometry(player)
            return (x, y) == (bx, by + bh)
        wait_for(docked, "the player to dock under the bar")

        # The player goes along while the bar is dragged, not only at the end.
        start = geometry(bar)[:2]
        travel = (-150, 120)
        bar_height = geometry(bar)[3]
        samples = self.drag(bar, travel, watched=(player,), step_pause=0.15)
        on_the_way = {b for b, p in samples
                      if b not in (start, (start[0] + travel[0], start[1] + travel[1]))
                      and p == (b[0], b[1] + bar_height)}
        self.assertGreaterEqual(len(on_the_way), 2, "the player was under the bar at %d places "
                                "on the way, in %d looks" % (len(on_the_way), len(samples)))
        wait_for(docked, "the docked player to follow the bar")
        self.assert_above(player, "the docked player")

        # Dragged away by its own title strip, the docked player goes where it
        # is dragged, and back under the bar when the button comes up.
        px0, py0, _, _ = geometry(player)
        away = (120, 160)
        samples = self.drag(player, away, step_pause=0.15, lands=False)
        self.assertTrue(((px0 + away[0], py0 + away[1]),) in samples,
                        "the player did not follow its own drag")
        wait_for(docked, "the player dragged away to come back under the bar")

        # Nothing runs while nothing moves: the program then uses (almost) no CPU.
        ticks_per_second = os.sysconf("SC_CLK_TCK")
        before = cpu_ticks(app.process.pid)
        idle_from = time.monotonic()
        time.sleep(2)
        used = (cpu_ticks(app.process.pid) - before) / ticks_per_second
        spent = time.monotonic() - idle_from
        self.assertLess(used, 0.02 * spent, "the idle program used %.0f ms of CPU in %.1f s"
                        % (used * 1000, spent))

        # X on the bar leaves the player, so the program runs on: the player
        # still answers a click after the bar is gone.
        bar_place = geometry(bar)[:2]
        app.click(bar, BAR_CLOSE)
        app.gone(BAR, "the main bar after its X")
        app.click(player, PLAYER_MINI)
        wait_for(lambda: geometry(player)[3] == PLAYER[1], "the player to answer Extend")
        self.assertIsNone(app.process.poll(), "the program ended with the music player open")
        app.click(player, PLAYER_CLOSE)
        app.gone(PLAYER, "the player after its X")
        bar = app.window(BAR, "the main bar, shown again by the player's X")
        wait_for(lambda: geometry(bar)[:2] == bar_place, "the main bar back where it was dragged")
        self.close_bar_and_see_program_end(bar)

    def add_entry(self, planner, date, name, description):
        app = self.app
        app.click(planner, PLANNER_ADD)
        add = app.window(ADD_DATE, "the add-date window")
        self.assert_above(add, "the add-date window")
        wait_for(lambda: not is_above(planner), "the planner to let the add-date window above it")
        app.type_into(add, ADD_DATE_DATE, date)
        press_keys("Tab")
        type_text(name)
        press_keys("Tab")
        type_text(description)
        app.click(add, ADD_DATE_ADD)
        app.gone(ADD_DATE, "the add-date window after Add")
        self.assert_above(planner, "the planner after an add")

    def plan_lines(self):
        data = file_bytes(self.app.plan_file)
        self.assertIsNotNone(data, "no plan file")
        self.assertTrue(data == b"" or data.endswith(b"\r\n"), "the plan file's last line has no CR LF")
        return data.decode("utf-8").split("\r\n")[:-1]

    def entry(self, number, date, name, description):
        return [date, "Delete #: %d" % number, name, description, "-" * 16]

    def use_planner(self, bar):
        """Adds two entries and saves, deletes the first and saves; returns the planner."""
        app = self.app
        app.choose(bar, BAR_OPTIONS, PLANNER_ITEM, "Planner")
        planner = app.window(PLANNER, "the planner")
        self.assertEqual(app.windows_of_size(BAR), [bar], "the planner closed the bar")
        self.assert_above(planner, "the planner")

        self.add_entry(planner, "12/24/26", "Eve", "Bake, then wrap")
        # A four-digit year, and a time after the date, fit the box.
        self.add_entry(planner, "01/02/2027 9:30 AM", "Dentist", "")
        app.click(planner, PLANNER_SAVE)
        wait_for(lambda: file_bytes(app.plan_file) is not None, "the plan file after Save")
        self.assertEqual(self.plan_lines(), self.entry(0, "12/24/26", "Eve", "Bake, then wrap")
                         + self.entry(5, "01/02/2027 9:30 AM", "Dentist", ""))

        app.type_into(planner, PLANNER_DELETE_BOX, "0")
        app.click(planner, PLANNER_DELETE)
        app.click(planner, PLANNER_SAVE)
        wait_for(lambda: len(self.plan_lines()) == 5, "the plan file to hold one entry")
        # The entry left moves up to the top and shows its new number.
        self.assertEqual(self.plan_lines(), self.entry(0, "01/02/2027 9:30 AM", "Dentist", ""),
                         "the delete removed the wrong lines")
        return planner

    def test_planner(self):
        """Planner: entries added, saved, deleted; the next planner reads the file.

        X brings the bar back pinned; an unsaved add is asked about and, discarded, not written."""
        app = self.start()
        bar = self.first_bar()
        planner = self.use_planner(bar)

        # Add, then close without saving: asked first; "Discard" keeps the
        # file as it was saved.
        saved = file_bytes(app.plan_file)
        self.add_entry(planner, "03/03/27", "Unsaved", "gone")
        app.click(planner, PLANNER_CLOSE)
        app.answer(app.question("the question about the unsaved entry"), "alt+d", "the question")
        app.gone(PLANNER, "the planner after X")
        self.assertEqual(file_bytes(app.plan_file), saved, "closing the planner wrote the plan file")
        self.assert_above(bar, "the main bar after the planner's X")

        # Reopened, the planner reads the file; saving it unchanged keeps the entry.
        app.choose(bar, BAR_OPTIONS, PLANNER_ITEM, "Planner")
        planner = app.window(PLANNER, "the planner, opened again")
        app.type_into(planner, PLANNER_DELETE_BOX, "0")
        app.click(planner, PLANNER_DELETE)
        app.click(planner, PLANNER_SAVE)
        wait_for(lambda: self.plan_lines() == [],
                 "the entry read back from the file to be deleted by its shown number 0")
        app.click(planner, PLANNER_CLOSE)
        app.gone(PLANNER, "the planner after X")
        self.close_bar_and_see_program_end(bar)

    def read_news(self, bar, server):
        """Options, Web News: type the page's address, fetch it and read what
        the text box shows."""
        app = self.app
        app.choose(bar, BAR_OPTIONS, WEB_NEWS_ITEM, "Web News")
        news = app.window(NEWS, "the web news window")
        app.gone(BAR, "the main bar, closed by Web News")
        self.assert_above(news, "the web news window")
        self.assertEqual(server.requests, [], "the news window fetched before being asked")

        app.type_into(news, NEWS_ADDRESS, server.address)
        app.click(news, NEWS_GET)
        wait_for(lambda: server.requests, "the news request to reach the local server")
        self.assertEqual(server.requests, [NEWS_PATH])
        self.assertEqual(app.settings()["OPTION"]["NEWSURL"], server.address)

        def shown_text():
            # What a person would do to take the text away: select all, copy.
            app.click(news, NEWS_TEXT)
            press_keys("ctrl+a", "ctrl+c")
            return run("xclip", "-o", "-selection", "clipboard", timeout=5).decode("utf-8", "replace")
        shown = wait_for(lambda: (lambda t: t if t.strip() else None)(shown_text()),
                         "text in the news box")
        return news, shown

    def test_web_news(self):
        """Web news: a page from the address typed in, shown as text to read."""
        page = "<html><body><h1>Quillstone &amp; friends</h1>\n<p>Fair on Sunday</p></body></html>\n"
        server = NewsServer(page.encode("utf-8"))
        self.addCleanup(server.close)
        app = self.start()
        bar = self.first_bar()
        # Dragged away, then closed by Web News, which opens where the bar
        # was: the bar comes back where it was dragged.
        x, y, _, _ = geometry(bar)
        dragged = (x + 200, y - 150)
        self.drag_bar(bar, (200, -150))
        news, shown = self.read_news(bar, server)
        self.assertEqual(geometry(news)[:2], dragged, "the news window is not where the bar was")
        self.assertEqual(shown, "Quillstone & friends\n\nFair on Sunday",
                         "the news box does not show the page as text")

        app.click(news, NEWS_CLOSE)
        app.gone(NEWS, "the web news window after X")
        bar = app.window(BAR, "the main bar, shown again by the news window's X")
        wait_for(lambda: geometry(bar)[:2] == dragged, "the main bar back where it was dragged")
        self.close_bar_and_see_program_end(bar)

    # The whole day -----------------------------------------------------------

    def test_whole_day(self):
        """The whole day, from a first start without files to the program's end.

        Two programs and their names, a skin, the planner, a song, the news;
        then everything is closed and the program ends."""
        typed_mark = os.path.join(self.root, "morning ran")
        picked_mark = os.path.join(self.work, "picked ran")
        typed = self.program_that_marks(os.path.join(self.root, "morning.sh"), typed_mark)
        self.program_that_marks(os.path.join(self.work, "picked.sh"), picked_mark)
        music = self.music_folder("music")
        skin = shipped_skin("ember")
        sound_out = os.path.join(self.root, "sound.raw")
        page = "Quillstone news\nThe fair is on Sunday.\n"
        server = NewsServer(page.encode("utf-8"))
        self.addCleanup(server.close)

        app = self.start({"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": sound_out})
        bar = self.first_bar()
        self.assert_centred(bar, "the first main bar")
        self.assert_clock_ticks(bar)
        self.assertFalse(os.path.exists(app.settings_file), "a settings file appeared by itself")
        self.assertFalse(os.path.exists(app.plan_file), "a plan file appeared by itself")

        # Two programs and their names.
        setup, ini = self.set_up_quick_start(bar, "\"%s\" good morning" % typed)
        self.assertEqual(ini["QS"]["QS1"], "\"%s\" good morning" % typed)
        setup = self.save_names(setup, ["Morning", "Picked"])
        app.click(setup, QS_CLOSE)
        bar = app.window(BAR, "the main bar after the quick-start setup")
        self.assertEqual(app.settings()["QS"]["QS2N"], "Picked")
        app.choose(bar, BAR_QUICK_START, SLOT_1_ITEM, "slot 1")
        wait_for(lambda: os.path.exists(typed_mark), "the first program to run")
        app.choose(bar, BAR_QUICK_START, SLOT_2_ITEM, "slot 2")
        wait_for(lambda: os.path.exists(picked_mark), "the second program to run")

        # A skin: the other one that ships.
        bar = self.pick_skin(bar, self.TO_EMBER)
        wait_for(lambda: self.bar_shows_skin(bar, skin), "the bar to show the skin")
        self.assertEqual(app.settings()["OPTION"]["SKIN"], skin)
        self.assertEqual(app.settings()["QS"]["QS1"], "\"%s\" good morning" % typed,
                         "setting the skin lost a quick-start command")

        # The planner, then back to the bar.
        planner = self.use_planner(bar)
        app.click(planner, PLANNER_CLOSE)
        app.gone(PLANNER, "the planner after X")

        # A song: the music folder is the working folder's last subfolder.
        player = self.set_music_folder(bar, ["End"])
        self.assertEqual(app.settings()["OPTION"]["MUSICDIR"], music)
        self.assertEqual(app.settings()["OPTION"]["SKIN"], skin)
        self.play_and_hear(player, sound_out)
        app.click(player, PLAYER_CLOSE)
        app.gone(PLAYER, "the player after X")

        # The news.
        news, shown = self.read_news(bar, server)
        self.assertEqual(shown, page)
        app.click(news, NEWS_CLOSE)
        bar = app.window(BAR, "the main bar after the news")
        wait_for(lambda: self.bar_shows_skin(bar, skin), "the bar, created anew, to show the skin")

        # Everything closed: the program ends with its last window.
        self.close_bar_and_see_program_end(bar)
        ini = app.settings()
        self.assertEqual(sorted(ini), ["OPTION", "QS"])
        self.assertEqual(sorted(ini["QS"]), sorted(["QS%d" % n for n in range(1, 5)]
                                                   + ["QS%dN" % n for n in range(1, 5)]))
        self.assertEqual(sorted(ini["OPTION"]), ["MUSICDIR", "NEWSURL", "SKIN"])
        # The news address went into the one option section the file had.
        lines = file_bytes(app.settings_file).decode("utf-8").split("\r\n")
        self.assertEqual([line.upper() for line in lines if line.startswith("[")], ["[QS]", "[OPTION]"])


def main(tools=("xdotool", "xprop", "import", "convert", "sox", "xclip"), needs=("DISPLAY",)):
    """Runs the calling script's tests on the program of the build folder named
    first on the command line (or by VENBROOK_BUILD_DIR), once the desktop
    they need is there: the variables in needs set, the tools installed."""
    global _build_dir
    args = sys.argv[1:]
    if args and os.path.isdir(args[0]):
        _build_dir = os.path.abspath(args.pop(0))
    else:
        _build_dir = os.environ.get("VENBROOK_BUILD_DIR", "")
    if not os.access(os.path.join(_build_dir, "venbrook"), os.X_OK):
        sys.exit("no venbrook program in the build folder %r" % _build_dir)
    missing = [name for name in needs if not os.environ.get(name)]
    if missing:
        sys.exit("no %s: run under tests/desktop/with-desktop.sh%s"
                 % (" or ".join(missing),
                    " and dbus-run-session" if "DBUS_SESSION_BUS_ADDRESS" in needs else ""))
    for tool in tools:
        if not shutil.which(tool):
            sys.exit("%s is not installed (scripts/setup.sh installs it)" % tool)
    unittest.main(argv=[sys.argv[0]] + args, verbosity=2)

if __name__ == "__main__":
    main()
