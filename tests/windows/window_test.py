"""mcarea.exe under Wine on a private X display, driven by keys as a user would and read back
through a probe beside it (window state, dialog text) and screenshots (the picture). The Linux
batch front end is the oracle for the error messages and the pictures that do not depend on
the seed.

usage: window_test.py MCAREA_EXE PROBE_EXE LINUX_CLI WINEPREFIX WORK_DIR"""

import json
import os
import re
import subprocess
import sys
import time
import unittest

import wine_session

EXE, PROBE, LINUX_CLI, PREFIX, WORK = map(os.path.abspath, sys.argv[1:6])
INSTRUCTIONS = "\r\rPress OK to ignore and risk data corruption.\rPress Cancel to kill the program."
EMPTY_SPOT = (300, 120)  # in the client area, clear of every control and of the dialog


class Program:
    """One mcarea.exe process on the test's display."""

    def __init__(self, display, locale="C.UTF-8"):
        self.display = display
        self.env = wine_session.wine_environment(PREFIX, display=display, locale=locale)
        self.process = subprocess.Popen(["wine", EXE], env=self.env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        self.form = wine_session.wait_for(lambda: self.window("Form1", active=True), 60, 0.3)
        if not self.form:
            raise AssertionError("the window did not show up")

    def probe(self):
        code, out, _ = wine_session.run_captured(["wine", PROBE], self.env, timeout=60)
        return json.loads(out) if code == 0 and out.strip() else []

    def set_edit(self, text):
        """Puts a text into Edit1 at once, as a paste would."""
        code, _, err = wine_session.run_captured(["wine", PROBE, "--set-edit", text], self.env,
                                                 timeout=60)
        if code != 0:
            raise AssertionError(f"the probe found no edit control: {err}")

    def window(self, title=None, dialog=False, active=False):
        for top in self.probe():
            if dialog != (top["class"] == "#32770"):
                continue
            if (title is None or top["title"] == title) and (not active or top["active"]):
                return top
        return None

    def dialog(self):
        return wine_session.wait_for(lambda: self.window(dialog=True), 30, 0.3)

    def no_dialog(self):
        return wine_session.wait_for(lambda: self.window(dialog=True) is None, 30, 0.3)

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=dict(os.environ, DISPLAY=self.display),
                       check=True, timeout=30)

    def point_at(self, window, x, y):
        # Keys go to the window under the pointer.
        left, top = window["client"][:2]
        self.xdotool("mousemove", str(left + x), str(top + y))

    def empty_spot(self):
        k = self.form["client"][2] // 399  # the window's whole scale factor
        return EMPTY_SPOT[0] * k, EMPTY_SPOT[1] * k

    def keys(self, *names):
        self.point_at(self.form, *self.empty_spot())
        self.xdotool("key", "--delay", "60", *names)

    def type(self, text):
        self.xdotool("type", "--delay", "60", text)

    def click_empty_spot(self):
        # After a message box, a click restores the window's keyboard input.
        self.point_at(self.form, *self.empty_spot())
        self.xdotool("click", "1")

    def answer_dialog(self, *names):
        box = self.dialog()
        self.point_at(box, 10, 5)
        self.xdotool("key", "--delay", "60", *names)

    def control(self, class_name, window=None):
        window = window or self.window("Form1")
        return [c for c in window["children"] if c["class"] == class_name]

    def focused(self):
        return [c["class"] for c in self.window("Form1")["children"] if c["focused"]]

    def screenshot(self, path):
        subprocess.run(["import", "-window", "root", path],
                       env=dict(os.environ, DISPLAY=self.display), check=True, timeout=30)

    def label3(self):
        return [c["text"] for c in self.control("Static")][2]

    def picture(self):
        left, top = self.form["client"][:2]
        x, y, width, height = self.control("McareaPicture", self.form)[0]["bounds"]
        shot = subprocess.run(
            ["import", "-window", "root", "-crop", f"{width}x{height}+{left + x}+{top + y}",
             "+repage", "-depth", "8", "ppm:-"], env=dict(os.environ, DISPLAY=self.display),
            capture_output=True, check=True, timeout=30).stdout
        return pixels_of_ppm(shot)

    def exit_code(self, timeout=30):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def pixels_of_ppm(data):
    match = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
    width, height = int(match.group(1)), int(match.group(2))
    raw = data[match.end():]
    return [[tuple(raw[3 * (y * width + x):3 * (y * width + x) + 3]) for x in range(width)]
            for y in range(height)]


def linux_run(n_text):
    """The message (or S) and the picture of the Linux build for this text of N."""
    picture = os.path.join(WORK, "linux.ppm")
    # The JSON report, since standard error marks its lines as the batch front end's own.
    done = subprocess.run([LINUX_CLI, "--seed", "1", "--json", "--picture", picture, "--", n_text],
                          capture_output=True, text=True, timeout=60)
    report = json.loads(done.stdout)
    with open(picture, "rb") as f:
        shown = report["error"]["message"] if report["error"] else report["S"]
        return shown, pixels_of_ppm(f.read())


WHITE, BLACK = (255, 255, 255), (0, 0, 0)


class WindowUnderWine(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.display = wine_session.PrivateDisplay().__enter__()
        wine_session.keep_wineserver(PREFIX)

    @classmethod
    def tearDownClass(cls):
        wine_session.stop_wineserver(PREFIX)
        cls.display.__exit__(None, None, None)

    def start(self, locale="C.UTF-8"):
        program = Program(self.display.name, locale)
        self.addCleanup(program.kill)
        return program

    def assertDialog(self, program, first_line):
        box = program.dialog()
        self.assertIsNotNone(box, "no error dialog")
        self.assertEqual(box["title"], "mcarea")
        texts = [c["text"] for c in box["children"] if c["class"] == "Static" and c["text"]]
        self.assertIn(first_line + INSTRUCTIONS, texts)
        buttons = [c["text"].replace("&", "") for c in box["children"] if c["class"] == "Button"]
        self.assertEqual(buttons[:2], ["OK", "Cancel"])
        self.assertFalse(program.window("Form1")["enabled"], "the dialog is not modal")

    def test_a_whole_session(self):
        program = self.start()
        form = program.form
        self.assertEqual(form["client"], [238, 161, 399, 304])
        self.assertEqual([c["text"] for c in program.control("Static", form)],
                         ["N= ", "S= ", "Label3"])
        self.assertEqual(program.control("Edit", form)[0]["text"], "")
        button = program.control("Button", form)[0]
        self.assertEqual((button["text"], button["focused"]), ("Пуск", True))
        before = program.picture()
        self.assertEqual(len({p for row in before for p in row}), 1, "the picture shows something")

        # Space right after start: a run with the empty text.
        message, white = linux_run("")
        program.keys("space")
        self.assertDialog(program, message)
        program.answer_dialog("Return")
        self.assertTrue(program.no_dialog())
        self.assertIsNone(program.process.poll(), "OK ended the program")
        self.assertEqual(program.picture(), white)

        # Enter in the edit and Escape anywhere start nothing.
        program.click_empty_spot()
        program.keys("Tab")
        program.type("1000")
        program.keys("Return", "Escape")
        self.assertIsNone(program.window(dialog=True))
        self.assertEqual(program.label3(), "Label3")
        self.assertIsNone(program.process.poll())

        # The focused button is the default button: Enter runs 1000 points.
        program.keys("shift+Tab", "Return")
        self.assertTrue(wine_session.wait_for(lambda: program.label3() != "Label3", 30, 0.3))
        s_text = program.label3()
        self.assertRegex(s_text, r"^[0-9](\.[0-9]+)?$")
        self.assertAlmostEqual(float(s_text) * 500, round(float(s_text) * 500), places=6)
        self.assertLess(abs(float(s_text) - 1), 0.2)
        _, outline = linux_run("0")
        after = program.picture()
        self.assertEqual(after[:100], outline[:100], "dots or changes above the field")
        dots = 0
        for shown, expected in zip(sum(after, []), sum(outline, [])):
            self.assertIn(shown, (WHITE, BLACK))
            if expected == BLACK:
                self.assertEqual(shown, BLACK, "the outline is broken")
            dots += shown != expected
        self.assertTrue(850 <= dots <= 1000, f"{dots} dots for 1000 points")

        # N = 0 and a bad N: the Linux build's messages and pictures; S stays as it was.
        for n_text in ("0", "12a"):
            with self.subTest(n_text=n_text):
                message, picture = linux_run(n_text)
                program.click_empty_spot()
                program.keys("Tab")  # selects the edit's whole text
                program.type(n_text)
                program.keys("shift+Tab", "space")
                self.assertDialog(program, message)
                program.answer_dialog("Return")
                self.assertTrue(program.no_dialog())
                self.assertEqual(program.picture(), picture)
                self.assertEqual(program.label3(), s_text)

        # After the error runs go on normally.
        program.click_empty_spot()
        program.keys("Tab")
        program.type("10")
        program.keys("shift+Tab", "Return")
        self.assertTrue(wine_session.wait_for(lambda: program.label3() != s_text, 30, 0.3))
        self.assertIn(program.label3(), ["0"] + [f"{k / 5:g}" for k in range(1, 11)])

        program.keys("alt+F4")
        self.assertEqual(program.exit_code(), 0)

    def test_arrow_keys_never_put_the_focus_on_a_label_or_the_picture(self):
        program = self.start()
        self.assertEqual(program.focused(), ["Button"])
        for key, then in (("Up", "Button"), ("Down", "Button"), ("Left", "Edit"),
                          ("shift+Tab", "Button"), ("Right", "Edit"), ("Left", "Edit"),
                          ("Tab", "Button"), ("Up", "Button"), ("Left", "Edit")):
            with self.subTest(key=key):
                program.keys(key)
                self.assertEqual(program.focused(), [then])
        program.keys("alt+F4")
        self.assertEqual(program.exit_code(), 0)

    def test_the_box_in_another_language_long_texts_and_the_accelerator(self):
        # Under a Russian locale the system's own box would read "Отмена"; this one does not.
        program = self.start(locale="ru_RU.UTF-8")
        long_n = "7" * 300
        program.click_empty_spot()
        program.keys("Tab")
        program.type(long_n)
        program.keys("shift+Tab", "space")
        box = program.dialog()
        self.assertIsNotNone(box, "no error dialog")
        self.assertEqual([c["text"] for c in box["children"] if c["class"] == "Button"],
                         ["&OK", "Cancel"])
        message = f'"{long_n}" is an invalid integer.'
        texts = [c for c in box["children"] if c["class"] == "Static" and c["text"]]
        self.assertEqual([c["text"] for c in texts], [message + INSTRUCTIONS])
        left, top, width, height = box["outer"]
        self.assertTrue(0 <= left and left + width <= 1024 and 0 <= top and top + height <= 768,
                        f"the box {box['outer']} is not on the 1024 x 768 screen")
        x, y, text_width, text_height = texts[0]["bounds"]
        self.assertLessEqual(x + text_width, box["client"][2])
        self.assertGreater(text_height, 5 * 10, "the long line is not broken into lines")
        program.screenshot(os.path.join(WORK, "long_text_box.png"))
        # O chooses OK, with and without Alt; the program goes on.
        program.answer_dialog("o")
        self.assertTrue(program.no_dialog())
        self.assertIsNone(program.process.poll(), "o did not choose OK")
        program.click_empty_spot()
        program.keys("space")
        self.assertIsNotNone(program.dialog())
        program.answer_dialog("alt+o")
        self.assertTrue(program.no_dialog())
        self.assertIsNone(program.process.poll(), "Alt+O did not choose OK")

        # The longest texts of S end inside the client area.
        program.click_empty_spot()
        program.keys("Tab")
        program.type("21")  # S = 2M/21: sixteen characters unless M is 0 or 21
        program.keys("shift+Tab", "space")
        self.assertTrue(wine_session.wait_for(lambda: program.label3() != "Label3", 30, 0.3))
        label3 = program.control("Static")[2]
        x, _, label_width, _ = label3["bounds"]
        self.assertEqual(x, 285)
        self.assertLessEqual(x + label_width, 399, label3["text"])
        program.keys("alt+F4")
        self.assertEqual(program.exit_code(), 0)

    def test_escape_in_the_dialog_ends_the_program(self):
        program = self.start()
        program.keys("space")
        self.assertIsNotNone(program.dialog())
        program.answer_dialog("Escape")
        self.assertEqual(program.exit_code(), 0)

    def test_cancel_in_the_dialog_ends_the_program(self):
        program = self.start()
        program.keys("Return")
        box = program.dialog()
        self.assertIsNotNone(box)
        cancel = [c for c in box["children"] if c["text"] == "Cancel"][0]
        x, y, width, height = cancel["bounds"]
        program.point_at(box, x + width // 2, y + height // 2)
        program.xdotool("click", "1")
        self.assertEqual(program.exit_code(), 0)


    def test_without_a_display_one_line_and_exit_status_1(self):
        env = wine_session.wine_environment(PREFIX)  # no DISPLAY
        started = time.monotonic()
        code, out, err = wine_session.run_captured(["wine", EXE], env, timeout=60)
        took = time.monotonic() - started
        self.assertEqual(code, 1, err)
        self.assertLess(took, 5, "the program took long to give up")
        lines = [line for line in normalise_lines(err) if line]
        self.assertEqual(len(lines), 1, err)
        self.assertRegex(lines[0], r"^mcarea: cannot show the window: creating the window failed")
        self.assertEqual(out, "")


class WineSession(unittest.TestCase):
    """Tests on a private display of their own size, in a Wine session of their own (a running
    one keeps the screen it started on)."""

    SCREEN = "1024x768"

    @classmethod
    def setUpClass(cls):
        wine_session.stop_wineserver(PREFIX)
        cls.display = wine_session.PrivateDisplay(cls.SCREEN).__enter__()
        wine_session.keep_wineserver(PREFIX)

    @classmethod
    def tearDownClass(cls):
        wine_session.stop_wineserver(PREFIX)
        cls.display.__exit__(None, None, None)

    def start(self):
        program = Program(self.display.name)
        self.addCleanup(program.kill)
        return program


class ErrorBoxOnASmallScreen(WineSession):
    SCREEN = "640x480"

    def test_a_text_taller_than_the_screen_scrolls_and_both_buttons_work(self):
        program = self.start()
        long_n = "7" * 5000
        message = f'"{long_n}" is an invalid integer.' + INSTRUCTIONS
        program.set_edit(long_n)
        program.keys("space")
        box = program.dialog()
        self.assertIsNotNone(box, "no error dialog")
        # Its width is held to the screen as its height is, the scroll bar within it.
        screen_width, screen_height = map(int, self.SCREEN.split("x"))
        left, top, width, height = box["outer"]
        self.assertTrue(0 <= left and left + width <= screen_width and 0 <= top and
                        top + height <= screen_height,
                        f"the box {box['outer']} is not on the {self.SCREEN} screen")
        texts = [c for c in box["children"] if c["text"].startswith('"7777')]
        self.assertEqual(len(texts), 1)
        self.assertEqual(texts[0]["text"], message)
        self.assertTrue(texts[0]["style"] & 0x00200000, "the text has no scroll bar")  # WS_VSCROLL
        buttons = {c["text"]: c for c in box["children"] if c["class"] == "Button"}
        self.assertEqual(list(buttons), ["&OK", "Cancel"])
        for child in [texts[0], *buttons.values()]:
            x, y, w, h = child["bounds"]
            self.assertTrue(x >= 0 and y >= 0 and x + w <= box["client"][2] and
                            y + h <= box["client"][3], f"{child['text'][:10]} outside the box")
        program.screenshot(os.path.join(WORK, f"long_error_box_{self.SCREEN}.png"))

        def click(name):
            x, y, w, h = buttons[name]["bounds"]
            program.point_at(box, x + w // 2, y + h // 2)
            program.xdotool("click", "1")

        click("&OK")
        self.assertTrue(program.no_dialog())
        self.assertIsNone(program.process.poll(), "OK ended the program")
        program.click_empty_spot()
        program.keys("space")
        box = program.dialog()
        self.assertIsNotNone(box, "no second error dialog")
        click("Cancel")
        self.assertEqual(program.exit_code(), 0)


class LongErrorBoxAt192Dpi(ErrorBoxOnASmallScreen):
    """The same box at 200%, where the scroll bar and the margins are twice as wide."""

    SCREEN = "1280x1024"

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        set_dpi(192)

    @classmethod
    def tearDownClass(cls):
        set_dpi(96)
        super().tearDownClass()


def set_dpi(dpi):
    code, _, err = wine_session.run_captured(
        ["wine", "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t",
         "REG_DWORD", "/d", str(dpi), "/f"], wine_session.wine_environment(PREFIX), 60)
    if code != 0:
        raise AssertionError(f"cannot set {dpi} dpi: {err}")


class WindowAtEveryDpi(WineSession):
    """The window at 96, 144 and 192 dpi scales by the whole factor below the screen's: every
    position and stored size k times, the texts' sizes following the font, nothing overlapping,
    and the picture's pixels k x k blocks of the 200 x 200 raster."""

    SCREEN = "1600x1200"  # the window at factor 2 is 798 x 608 from (476, 322)
    STORED = {"Button": [48, 232, 113, 30], "McareaPicture": [16, 8, 200, 200],
              "Edit": [265, 8, 90, None]}
    LABELS = [[229, 12], [232, 68], [285, 68]]

    def test_whole_factors_at_96_144_and_192_dpi(self):
        self.addCleanup(set_dpi, 96)
        _, outline = linux_run("0")
        at_96 = None
        for dpi, k in ((96, 1), (144, 1), (192, 2)):
            with self.subTest(dpi=dpi):
                set_dpi(dpi)
                program = self.start()
                form = program.form
                self.assertEqual(form["client"], [k * v for v in (238, 161, 399, 304)])
                children = form["children"]
                sizes = {}
                for child in children:
                    x, y, w, h = child["bounds"]
                    stored = self.STORED.get(child["class"])
                    if stored:
                        self.assertEqual([x, y, w], [k * v for v in stored[:3]], child["class"])
                        if stored[3] is not None:
                            self.assertEqual(h, k * stored[3], child["class"])
                labels = [c["bounds"] for c in children if c["class"] == "Static"]
                self.assertEqual([b[:2] for b in labels], [[k * x, k * y] for x, y in self.LABELS])
                # Sizes that follow the text: at factor k, the font k times the 96 dpi one.
                sizes = [c["bounds"][2:] for c in children]
                if dpi == 96:
                    at_96 = sizes
                for size, base in zip(sizes, at_96):
                    for got, one in zip(size, base):
                        self.assertLessEqual(abs(got - k * one), 2 * k, (size, base))
                for i, a in enumerate(children):
                    for b in children[i + 1:]:
                        ax, ay, aw, ah = a["bounds"]
                        bx, by, bw, bh = b["bounds"]
                        self.assertFalse(ax < bx + bw and bx < ax + aw and ay < by + bh and
                                         by < ay + ah, f"{a['class']} overlaps {b['class']}")

                # A run with N = 0 draws the outline and opens the error box.
                program.set_edit("0")
                program.keys("space")
                box = program.dialog()
                self.assertIsNotNone(box, "no error dialog")
                left, top, width, height = box["outer"]
                self.assertTrue(left >= 0 and top >= 0 and left + width <= 1600 and
                                top + height <= 1200, box["outer"])
                buttons = [c["bounds"] for c in box["children"] if c["class"] == "Button"]
                for _, _, w, h in buttons:
                    self.assertEqual(w, 75 * k)
                    self.assertLessEqual(abs(h - 23 * k), 2 * k)
                program.screenshot(os.path.join(WORK, f"error_box_{dpi}dpi.png"))
                program.answer_dialog("Return")
                self.assertTrue(program.no_dialog())
                program.screenshot(os.path.join(WORK, f"window_{dpi}dpi.png"))
                shown = program.picture()
                self.assertEqual((len(shown), len(shown[0])), (200 * k, 200 * k))
                blocks = [[shown[k * y + dy][k * x + dx] for dy in range(k) for dx in range(k)]
                          for y in range(200) for x in range(200)]
                self.assertTrue(all(len(set(b)) == 1 for b in blocks), "blurred or uneven")
                self.assertEqual([b[0] for b in blocks], sum(outline, []))
                program.keys("alt+F4")
                self.assertEqual(program.exit_code(), 0)


def normalise_lines(text):
    return wine_session.normalise_newlines(text).split("\n")


if __name__ == "__main__":
    wine_session.require([EXE, PROBE, LINUX_CLI], programs=("Xvfb", "xdotool", "import"))
    os.makedirs(WORK, exist_ok=True)
    unittest.main(argv=sys.argv[:1], verbosity=2)
