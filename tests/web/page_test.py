#!/usr/bin/python3
"""The page in a real browser: headless Chromium driven by Selenium against the built site,
served as scripts/web serves it. Every run is compared with the batch front end's run of the same
seed and text: the text of S, the error's message, and every pixel of the picture.

Usage: page_test.py SITE DAMAGED_MODULE_DIR MCAREA_CLI [unittest arguments]
"""
import io
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.parse

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "scripts"))
import serve_site  # noqa: E402

from PIL import Image  # noqa: E402
from selenium import webdriver  # noqa: E402
from selenium.common.exceptions import TimeoutException  # noqa: E402
from selenium.webdriver.chrome.service import Service  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402
from selenium.webdriver.support.ui import WebDriverWait  # noqa: E402

SITE, DAMAGED, CLI = (pathlib.Path(a) for a in sys.argv[1:4])
del sys.argv[1:4]

# The window as its stored definition places it: the client area on the page, the controls in it.
CLIENT = (238, 161, 399, 304)
BUTTON1 = (48, 232, 113, 30)
IMAGE1 = (16, 8, 200, 200)
EDIT1_LEFT_TOP_WIDTH = (265, 8, 90)
LABELS = {"Label1": (229, 12, "N= "), "Label2": (232, 68, "S= "), "Label3": (285, 68, "Label3")}
BOX_LINES = ["", "Press OK to ignore and risk data corruption.", "Press Cancel to kill the program."]

# Reads the page's state in one call: the picture as one character per pixel ('1' black,
# '0' white, '?' anything else), the texts, the focus and the error box.
STATE_SCRIPT = """
// Read through a copy made for reading, so that the browser has no cause to warn of repeated
// reads of the page's own canvas.
function readPixels(canvas) {
  const copy = document.createElement('canvas');
  copy.width = canvas.width;
  copy.height = canvas.height;
  const context = copy.getContext('2d', {willReadFrequently: true});
  context.drawImage(canvas, 0, 0);
  return context.getImageData(0, 0, canvas.width, canvas.height).data;
}
const frame = document.querySelector('.mcarea-frame');
const canvas = frame && frame.querySelector('canvas');
let picture = null;
if (canvas && canvas.width > 0) {
  const data = readPixels(canvas);
  const out = [];
  for (let i = 0; i < data.length; i += 4) {
    const [r, g, b, a] = [data[i], data[i + 1], data[i + 2], data[i + 3]];
    out.push(a !== 255 ? '?' : (r | g | b) === 0 ? '1' : (r & g & b) === 255 ? '0' : '?');
  }
  picture = [canvas.width, canvas.height, out.join('')];
}
const labels = frame ? [...frame.querySelectorAll('.mcarea-label')].map(l => l.textContent) : [];
const box = document.querySelector('.mcarea-box');
const active = document.activeElement;
return {
  picture: picture,
  labels: labels,
  edit: frame && frame.querySelector('input') ? frame.querySelector('input').value : null,
  focus: active ? (active.className || active.tagName) : null,
  box: box ? {
    caption: box.querySelector('.mcarea-box-caption').textContent,
    text: box.querySelector('.mcarea-box-text').textContent,
    buttons: [...box.querySelectorAll('.mcarea-box-buttons button')].map(b => b.textContent),
  } : null,
  state: document.getElementById('mcarea-state').textContent,
  seed: document.getElementById('mcarea-seed').textContent,
  warning: document.getElementById('mcarea-warning').hidden ? null
      : document.getElementById('mcarea-warning').textContent,
  waits: Number(document.getElementById('mcarea-screen').dataset.waits || 0),
  module: document.documentElement.dataset.module,
  isolated: window.crossOriginIsolated,
};
"""


def read_pbm(path):
    """The pixels of a PBM file as '1' (black) and '0' (white), row by row."""
    data = path.read_bytes()
    fields, pos = [], 0
    while len(fields) < 3:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    magic, width, height = fields[0], int(fields[1]), int(fields[2])
    pos += 1
    if magic == b"P1":
        bits = "".join(c for c in data[pos:].decode() if c in "01")
        return width, height, bits
    assert magic == b"P4", magic
    row_bytes = (width + 7) // 8
    bits = []
    for y in range(height):
        row = data[pos + y * row_bytes:pos + (y + 1) * row_bytes]
        bits.append("".join(f"{byte:08b}" for byte in row)[:width])
    return width, height, "".join(bits)


def cli_run(seed, text):
    """The batch front end's run: its JSON report and its picture."""
    with tempfile.TemporaryDirectory() as folder:
        picture = pathlib.Path(folder) / "run.pbm"
        done = subprocess.run(
            [str(CLI), "--seed", str(seed), "--separator", ".", "--json", "--picture",
             str(picture), "--", text], capture_output=True, text=True, timeout=120,
            env={**os.environ, "LC_ALL": "C"})
        report = json.loads(done.stdout)
        return report, read_pbm(picture)


def first_differences(a, b, width):
    spots = [i for i in range(min(len(a), len(b))) if a[i] != b[i]][:5]
    return [(i % width, i // width, a[i], b[i]) for i in spots]


def start_browser(scale):
    """Headless Chromium on a screen of `scale` device pixels per CSS pixel."""
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ("--headless=new", "--window-size=1000,800", "--lang=en-US",
                     f"--force-device-scale-factor={scale}", "--disable-gpu"):
        options.add_argument(argument)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium refuses to run as root otherwise
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.set_script_timeout(60)
    return driver


def noisy(driver):
    """The console's warnings and errors since it was last read."""
    return [entry for entry in driver.get_log("browser") if entry["level"] in ("WARNING", "SEVERE")]


def shown_pixels(driver, scale):
    """The picture as the screen shows it, one character per raster pixel as read_pbm gives it,
    each raster pixel checked to be a uniform scale x scale square of device pixels."""
    canvas = driver.find_element(By.CSS_SELECTOR, ".mcarea-image")
    shot = Image.open(io.BytesIO(canvas.screenshot_as_png)).convert("RGB")
    width, height = shot.width // scale, shot.height // scale
    pixels = shot.load()
    out = []
    for y in range(height):
        for x in range(width):
            square = {pixels[x * scale + i, y * scale + j] for i in range(scale) for j in range(scale)}
            colour = square.pop() if len(square) == 1 else None
            out.append("1" if colour == (0, 0, 0) else "0" if colour == (255, 255, 255) else "?")
    return shot.size, "".join(out)


class Page(unittest.TestCase):
    """One browser and two servers of the same site for every test: one sends the isolation
    headers (the page runs on worker threads), the other does not (one thread)."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        site = pathlib.Path(cls.folder.name)
        for item in SITE.iterdir():
            (site / item.name).symlink_to(item.resolve())
        for item in DAMAGED.glob("mcarea-damaged-definition.*"):
            (site / item.name).symlink_to(item.resolve())
        index = (SITE / "index.html").read_text()
        # Pages that load one module by name, whatever the browser could run.
        for page, module in (("damaged.html", "mcarea-damaged-definition"),
                             ("portable.html", "mcarea-portable")):
            forced = f'<script>window.mcareaModule = "{module}";</script>\n'
            (site / page).write_text(index.replace("<script src=", forced + "<script src=", 1))
        cls.servers = []
        for isolated in (True, False):
            server = serve_site.make_server(site, 0, isolated)
            threading.Thread(target=server.serve_forever, daemon=True).start()
            cls.servers.append(server)
        cls.driver = start_browser(1)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        for server in cls.servers:
            server.shutdown()
        cls.folder.cleanup()

    def tearDown(self):
        # No error and no warning on the console, whatever the test did (workers' messages
        # included): a run that blocks the page's thread for its workers is warned of there.
        self.assertEqual(noisy(self.driver), [])

    # --- driving the page ---

    def url(self, query=None, isolated=True, page=""):
        port = self.servers[0 if isolated else 1].server_address[1]
        suffix = "?" + urllib.parse.urlencode(query) if query else ""
        return f"http://127.0.0.1:{port}/{page}{suffix}"

    def open(self, query=None, isolated=True, page=""):
        self.driver.get(self.url(query, isolated, page))
        self.wait_for(lambda s: s["waits"] > 0 or s["box"] or "ended" in s["state"], "start")
        return self.state()

    def state(self):
        return self.driver.execute_script(STATE_SCRIPT)

    def wait_for(self, condition, what, timeout=120):
        try:
            return WebDriverWait(self.driver, timeout, poll_frequency=0.05).until(
                lambda d: condition(self.state()) and self.state())
        except TimeoutException:
            self.fail(f"the page did not reach: {what}; it shows {self.brief(self.state())}")

    @staticmethod
    def brief(state):
        return {k: v for k, v in state.items() if k != "picture"}

    def keys(self, *keys):
        ActionChains(self.driver).send_keys(*keys).perform()

    def press(self, *keys):
        """Keys that start a run (or open the box): waits until the loop waits again."""
        before = self.state()["waits"]
        self.keys(*keys)
        return self.wait_for(lambda s: s["waits"] > before or s["box"], "the run's end")

    def click_start(self):
        before = self.state()["waits"]
        self.driver.find_element(By.CSS_SELECTOR, ".mcarea-button").click()
        return self.wait_for(lambda s: s["waits"] > before or s["box"], "the run's end")

    def rect(self, selector):
        return self.driver.execute_script(
            "const r = document.querySelector(arguments[0]).getBoundingClientRect();"
            "return [r.left + scrollX, r.top + scrollY, r.width, r.height];", selector)

    def answer_box(self, keys):
        self.keys(*keys)
        return self.wait_for(lambda s: not s["box"], "the box's end")

    def assert_run_equals_cli(self, state, seed, text):
        report, (width, height, pixels) = cli_run(seed, text)
        if report["error"] is None:
            self.assertIsNone(state["box"], f"N = {text!r}")
            self.assertEqual(state["labels"][2], report["S"], f"S for N = {text!r}")
        else:
            message = report["error"]["message"]
            message = message if message.endswith(".") else message + "."
            self.assertIsNotNone(state["box"], f"N = {text!r}")
            self.assertEqual(state["box"]["text"].split("\n"), [message] + BOX_LINES)
        page_width, page_height, page_pixels = state["picture"]
        self.assertEqual((page_width, page_height), (width, height))
        self.assertTrue(page_pixels == pixels,
                        f"N = {text!r}: pixels (x, y, page, cli) differ: "
                        f"{first_differences(page_pixels, pixels, width)}")

    # --- the tests ---

    def test_window_is_built_from_its_stored_definition(self):
        state = self.open()
        self.assertEqual(self.driver.title, "Form1")
        self.assertEqual(self.driver.find_element(By.CSS_SELECTOR, ".mcarea-titlebar span").text,
                         "Form1")
        self.assertEqual(self.rect(".mcarea-client"), list(CLIENT))
        left, top = CLIENT[:2]

        def within(selector):
            x, y, w, h = self.rect(selector)
            return [x - left, y - top, w, h]
        self.assertEqual(within(".mcarea-button"), list(BUTTON1))
        self.assertEqual(within(".mcarea-image"), list(IMAGE1))
        self.assertEqual(tuple(within(".mcarea-edit")[:3]), EDIT1_LEFT_TOP_WIDTH)
        self.assertEqual(self.driver.find_element(By.CSS_SELECTOR, ".mcarea-button").text, "Пуск")
        for index, (name, (x, y, caption)) in enumerate(LABELS.items()):
            label = f".mcarea-label:nth-of-type({index + 1})"
            lx, ly, lw, lh = within(f".mcarea-client > span:nth-of-type({index + 1})")
            self.assertEqual((lx, ly), (x, y), name)
            self.assertGreater(lw, 0, label)
        self.assertEqual(state["labels"], [c for _, _, c in LABELS.values()])
        self.assertEqual(state["edit"], "")
        self.assertIsNone(state["picture"], "nothing is painted before the first run")
        self.assertEqual(state["focus"], "mcarea-button")
        self.assertEqual(state["module"], "mcarea-threads")
        self.assertTrue(state["isolated"])

    def test_the_screen_shows_the_picture_pixel_for_pixel_at_1x_and_2x(self):
        _, (width, height, pixels) = cli_run(1, "3000")
        sharp = start_browser(2)
        try:
            for scale, driver in ((1, self.driver), (2, sharp)):
                with self.subTest(scale=scale):
                    driver.get(self.url({"seed": 1, "n": "3000"}))
                    WebDriverWait(driver, 60).until(lambda d: d.execute_script(
                        "return document.getElementById('mcarea-screen').dataset.waits"))
                    driver.find_element(By.CSS_SELECTOR, ".mcarea-button").click()
                    WebDriverWait(driver, 60).until(lambda d: d.execute_script(
                        "return document.getElementById('mcarea-screen').dataset.waits") == "2")
                    size, shown = shown_pixels(driver, scale)
                    self.assertEqual(size, (width * scale, height * scale))
                    self.assertTrue(shown == pixels, first_differences(shown, pixels, width))
            self.assertEqual(noisy(sharp), [])
        finally:
            sharp.quit()

    def test_label3_follows_its_caption(self):
        self.open({"seed": 2, "n": "3"})
        self.assertEqual(self.click_start()["labels"][2], "0.66666666666666")
        wide = self.rect(".mcarea-client > span:nth-of-type(3)")[2]
        self.driver.find_element(By.CSS_SELECTOR, ".mcarea-edit").send_keys(Keys.BACKSPACE, "1000")
        state = self.click_start()
        narrow = self.rect(".mcarea-client > span:nth-of-type(3)")[2]
        self.assertEqual([state["labels"][2], cli_run(2, "1000")[0]["S"]], ["1.038"] * 2)
        self.assertGreater(wide, 35, "a long S makes Label3 wider than stored")
        self.assertLess(narrow, wide)

    def test_focus_and_keys(self):
        self.open({"seed": 7})
        self.keys(Keys.TAB)
        self.assertEqual(self.state()["focus"], "mcarea-edit")
        self.keys(Keys.TAB)
        self.assertEqual(self.state()["focus"], "mcarea-button")
        self.keys(Keys.SHIFT, Keys.TAB, Keys.SHIFT)
        self.assertEqual(self.state()["focus"], "mcarea-edit")
        # Enter in the edit box starts nothing; Escape does nothing anywhere.
        self.keys("25", Keys.ENTER, Keys.ESCAPE)
        time.sleep(0.3)
        state = self.state()
        self.assertEqual((state["labels"][2], state["box"], state["waits"]), ("Label3", None, 1))
        self.keys(Keys.TAB)
        state = self.press(Keys.SPACE)
        self.assert_run_equals_cli(state, 7, "25")
        self.keys(Keys.ESCAPE)
        self.assertEqual(self.state()["focus"], "mcarea-button")
        self.keys(Keys.TAB, Keys.BACKSPACE, "0", Keys.TAB)
        state = self.press(Keys.ENTER)
        self.assert_run_equals_cli(state, 7, "20")

    def test_runs_equal_the_batch_front_ends(self):
        # The address's n fills the edit box; each text is read as the edit box reads it.
        cases = [(1, "1"), (2, "3"), (3, "1000"), (4, "1048576"), (5, " 42"), (6, "$1F"),
                 (7, "-0"), (8, "-5"), (9, "0"), (10, "abc"), (11, "42 "), (12, "")]
        for seed, text in cases:
            with self.subTest(seed=seed, n=text):
                state = self.open({"seed": seed, "n": text})
                self.assertEqual(state["edit"], text)
                self.assertEqual(state["seed"], f"Every run uses the seed {seed} from the address.")
                self.assert_run_equals_cli(self.click_start(), seed, text)

    def test_the_largest_run_equals_the_batch_front_ends(self):
        self.open({"seed": 2024, "n": "2147483647"})
        self.assert_run_equals_cli(self.click_start(), 2024, "2147483647")

    def test_threaded_one_thread_and_portable_pages_run_alike(self):
        pages = [dict(isolated=True), dict(isolated=False), dict(isolated=False, page="portable.html")]
        modules, results = [], []
        for where in pages:
            state = self.open({"seed": 99, "n": "3000000"}, **where)
            modules.append((state["module"], state["isolated"]))
            state = self.click_start()
            results.append((state["labels"][2], state["picture"]))
        self.assertEqual(modules, [("mcarea-threads", True), ("mcarea", False),
                                   ("mcarea-portable", False)])
        self.assertEqual(results[1], results[0])
        self.assertEqual(results[2], results[0])
        self.assert_run_equals_cli(self.state(), 99, "3000000")

    def test_error_box(self):
        # Right after start, Space runs with the empty text.
        self.open({"seed": 3})
        state = self.press(Keys.SPACE)
        box = state["box"]
        self.assertEqual(box["caption"], "mcarea")
        self.assertEqual(box["text"].split("\n"), ['"" is an invalid integer.'] + BOX_LINES)
        self.assertEqual(box["buttons"], ["OK", "Cancel"])
        self.assertEqual(state["focus"], "mcarea-button mcarea-box-ok")
        self.keys(Keys.TAB)
        self.assertEqual(self.state()["focus"], "mcarea-button mcarea-box-cancel")
        self.keys(Keys.TAB)
        self.assertEqual(self.state()["focus"], "mcarea-button mcarea-box-ok")
        # The window takes no input while the box is open.
        self.driver.execute_script("document.querySelector('.mcarea-frame .mcarea-button').click()")
        state = self.answer_box([Keys.ENTER])
        self.assertEqual(state["focus"], "mcarea-button")
        self.assertEqual(set(state["picture"][2]), {"0"}, "the picture is white after OK")
        self.assertEqual(state["labels"][2], "Label3")
        time.sleep(0.2)
        self.assertIsNone(self.state()["box"], "a click during the box started a run")
        # N = 0, then Alt+O; a run after it computes normally.
        self.keys(Keys.TAB, "0", Keys.TAB)
        state = self.press(Keys.ENTER)
        self.assertEqual(state["box"]["text"].split("\n")[0], "Invalid floating point operation.")
        ActionChains(self.driver).key_down(Keys.ALT).send_keys("o").key_up(Keys.ALT).perform()
        self.wait_for(lambda s: not s["box"], "the box's end after Alt+O")
        self.keys(Keys.TAB, "10", Keys.TAB)
        self.assert_run_equals_cli(self.press(Keys.SPACE), 3, "010")

    def test_a_long_message_scrolls_inside_a_box_that_stays_on_the_screen(self):
        self.open({"seed": 1, "n": "9" * 5000})
        state = self.click_start()
        self.assertEqual(state["box"]["text"].split("\n")[0], '"' + "9" * 5000 + '" is an invalid integer.')
        view = self.driver.execute_script("return [innerWidth, innerHeight]")
        for part in (".mcarea-box", ".mcarea-box-ok", ".mcarea-box-cancel"):
            x, y, w, h = self.rect(part)
            self.assertTrue(0 <= x and x + w <= view[0] and 0 <= y and y + h <= view[1], part)
        self.assertEqual(self.rect(".mcarea-box-icon")[2:], [32, 32])
        self.answer_box([Keys.ENTER])

    def test_every_way_out_of_the_box_but_ok_ends_with_status_0(self):
        ways = {
            "Cancel": lambda: self.driver.find_element(By.CSS_SELECTOR, ".mcarea-box-cancel").click(),
            "Escape": lambda: self.keys(Keys.ESCAPE),
            "close box": lambda: self.driver.find_element(By.CSS_SELECTOR,
                                                          ".mcarea-box .mcarea-close").click(),
        }
        for way, act in ways.items():
            with self.subTest(way=way):
                self.open({"seed": 1, "n": "abc"})
                self.assertIsNotNone(self.click_start()["box"])
                act()
                state = self.wait_for(lambda s: "ended" in s["state"], "the end")
                self.assertEqual(state["state"], "mcarea has ended with exit status 0.Start again")
                self.assertIsNone(state["box"])
                self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, ".mcarea-frame"), [])

    def test_closing_the_window_ends_and_the_page_starts_again(self):
        self.open()
        self.driver.find_element(By.CSS_SELECTOR, ".mcarea-frame .mcarea-close").click()
        state = self.wait_for(lambda s: "ended" in s["state"], "the end")
        self.assertEqual(state["state"], "mcarea has ended with exit status 0.Start again")
        self.assertEqual(state["focus"], "BUTTON")
        self.keys(Keys.ENTER)
        state = self.wait_for(lambda s: s["waits"] > 0, "the new start")
        self.assertEqual((state["labels"], state["focus"]), (["N= ", "S= ", "Label3"], "mcarea-button"))

    def test_a_damaged_definition_ends_217_after_ok_and_0_after_cancel(self):
        for keys, status in (([Keys.ENTER], 217), ([Keys.ESCAPE], 0)):
            with self.subTest(status=status):
                state = self.open(page="damaged.html")
                self.assertEqual(state["box"]["caption"], "mcarea")
                self.assertIn("TMemo", state["box"]["text"].split("\n")[0])
                self.keys(*keys)
                state = self.wait_for(lambda s: "ended" in s["state"], "the end")
                self.assertEqual(state["state"],
                                 f"mcarea has ended with exit status {status}.Start again")

    def test_seed_from_the_address(self):
        bad = ["-1", "4294967296", "007", "1e3", "abc", "", "<b>5</b>", "5 "]
        for text in bad:
            with self.subTest(seed=text):
                state = self.open({"seed": text, "n": "5"})
                shown = text if len(text) <= 40 else text[:40] + "\u2026"
                self.assertEqual(state["warning"], f"The address's seed \u201c{shown}\u201d is not a whole "
                                 "number from 0 to 4294967295: each run is seeded from the clock instead.")
                self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, "#mcarea-warning *"), [])
                state = self.click_start()
                used = int(state["seed"].split("seeded with ")[1].split(" ")[0])
                self.assert_run_equals_cli(state, used, "5")
        for text in ("0", "4294967295"):
            with self.subTest(seed=text):
                state = self.open({"seed": text, "n": "100"})
                self.assertIsNone(state["warning"])
                self.assert_run_equals_cli(self.click_start(), int(text), "100")
        # Without a seed each run reads the clock, and the page shows how to repeat it.
        self.open({"n": "64"})
        state = self.click_start()
        link = self.driver.find_element(By.CSS_SELECTOR, "#mcarea-seed a").get_attribute("href")
        used = int(state["seed"].split("seeded with ")[1].split(" ")[0])
        self.assertEqual(urllib.parse.parse_qs(urllib.parse.urlsplit(link).query),
                         {"seed": [str(used)], "n": ["64"]})
        self.assert_run_equals_cli(state, used, "64")


if __name__ == "__main__":
    unittest.main(verbosity=2)
