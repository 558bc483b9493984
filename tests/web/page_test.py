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
import re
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


def read_ppm(path):
    """The pixels of a binary PPM file as 0xRRGGBB numbers, row by row."""
    data = path.read_bytes()
    magic, width, height, top, pixels = data.split(maxsplit=4)
    assert (magic, top) == (b"P6", b"255"), (magic, top)
    return int(width), int(height), [int.from_bytes(pixels[i:i + 3], "big")
                                     for i in range(0, 3 * int(width) * int(height), 3)]


def cli_output(*args):
    """What the batch front end prints for these arguments, in the C locale."""
    done = subprocess.run([str(CLI), "--separator", ".", *args], capture_output=True, text=True,
                          timeout=300, env={**os.environ, "LC_ALL": "C"})
    return done.stdout


def cli_lesson(seed, text, repeats):
    """What the lesson panel must show for a run: mcarea-cli's picture with its hits in colour,
    its --json report (as text), its trace file, the standard output of its series and the
    summary lines of --repeat --stats."""
    with tempfile.TemporaryDirectory() as folder:
        picture = pathlib.Path(folder) / "run.ppm"
        trace = pathlib.Path(folder) / "run.csv"
        report = cli_output("--seed", str(seed), "--json", "--hits-in-colour", "--picture",
                            str(picture), "--", text)
        cli_output("--seed", str(seed), "--trace", str(trace), "--", text)
        series = cli_output("--seed", str(seed), "--repeat", str(repeats), "--", text)
        stats = cli_output("--seed", str(seed), "--repeat", str(repeats), "--stats", "--", text)
        return {"picture": read_ppm(picture)[2], "report": report,
                "trace": trace.read_text() if trace.exists() else None,
                "series": series, "stats": stats[len(series):]}


def raw_json_value(report, key):
    """The text of a value in a one-line JSON report, as its writer wrote it."""
    return re.search(r'"' + key + r'":(null|-?[0-9][^,}]*)', report).group(1)


# The lesson panel's state in one call: its picture as 0xRRGGBB numbers, its numbers, the
# contents of its two downloads and what else it shows.
LESSON_SCRIPT = """
const done = arguments[arguments.length - 1];
const canvas = document.getElementById('lesson-picture');
const copy = document.createElement('canvas');
copy.width = 200;
copy.height = 200;
const context = copy.getContext('2d', {willReadFrequently: true});
context.drawImage(canvas, 0, 0);
const data = context.getImageData(0, 0, 200, 200).data;
const picture = [];
for (let i = 0; i < data.length; i += 4) {
  picture.push(data[i] << 16 | data[i + 1] << 8 | data[i + 2]);
}
const text = id => document.getElementById(id).textContent;
const file = async id => {
  const link = document.getElementById(id);
  return link.hidden ? null : await (await fetch(link.href)).text();
};
(async () => done({
  picture: picture,
  numbers: ['N', 'M', 'S', 'se', 'ci', 'deviation', 'seed'].map(k => text('lesson-' + k)),
  trace: await file('lesson-trace-file'),
  series: await file('lesson-estimates-file'),
  summary: text('lesson-summary'),
  running: text('lesson-running'),
  played: Number(document.getElementById('lesson').dataset.played || 0),
  address: location.search,
  link: document.getElementById('lesson-link').getAttribute('href'),
  parts: ['colour', 'trace', 'repeat'].map(k => !document.getElementById('lesson-' + k + '-part').hidden),
}))();
"""


def first_differences(a, b, width):
    spots = [i for i in range(min(len(a), len(b))) if a[i] != b[i]][:5]
    return [(i % width, i // width, a[i], b[i]) for i in spots]


def start_browser(scale, size=(1000, 800), mobile=False):
    """Headless Chromium on a screen of `scale` device pixels per CSS pixel; with `mobile`, a
    phone's screen of `size` CSS pixels."""
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ("--headless=new", f"--window-size={size[0]},{size[1]}", "--lang=en-US",
                     f"--force-device-scale-factor={scale}", "--disable-gpu"):
        options.add_argument(argument)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium refuses to run as root otherwise
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.set_script_timeout(60)
    if mobile:
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": size[0], "height": size[1], "deviceScaleFactor": scale, "mobile": True})
    return driver


def noisy(driver):
    """The console's warnings and errors since it was last read."""
    return [entry for entry in driver.get_log("browser") if entry["level"] in ("WARNING", "SEVERE")]


def inner_screenshot(driver, element_id, scale):
    """The device pixels of an element inside its border, scrolled to the top of the screen."""
    box = driver.execute_script(
        "const e = document.getElementById(arguments[0]);"
        "e.scrollIntoView({block: 'start'});"
        "const r = e.getBoundingClientRect();"
        "return [r.left + e.clientLeft, r.top + e.clientTop, e.clientWidth, e.clientHeight];",
        element_id)
    image = Image.open(io.BytesIO(driver.get_screenshot_as_png())).convert("RGB")
    return image.crop(tuple(round(v * scale) for v in (
        box[0], box[1], box[0] + box[2], box[1] + box[3])))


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


class Site(unittest.TestCase):
    """One browser and two servers of the same site for every test of a class: one sends the
    isolation headers (the page runs on worker threads), the other does not (one thread)."""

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



class Page(Site):
    """The window in the page, as the desktop shows it."""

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


class Lesson(Site):
    """The lesson panel beside the window: every figure, picture and download is the batch front
    end's for the same seed and text."""

    def open_lesson(self, query, isolated=True, driver=None):
        driver = driver or self.driver
        driver.get(self.url(query, isolated))
        return self.answered(driver)

    def answered(self, driver=None, timeout=120):
        driver = driver or self.driver
        try:
            WebDriverWait(driver, timeout, poll_frequency=0.05).until(lambda d: d.execute_script(
                "return document.getElementById('lesson').getAttribute('aria-busy') === 'false'"))
        except TimeoutException:
            self.fail(f"the panel gave no answer; the page shows {self.brief(self.state())}")
        return driver.execute_async_script(LESSON_SCRIPT)

    def assert_lesson_equals_cli(self, lesson, seed, text, repeats):
        cli = cli_lesson(seed, text, repeats)
        self.assertTrue(lesson["picture"] == cli["picture"], "the hits in colour differ")
        report = cli["report"]
        def value(key):  # as the panel shows it, a dash for none
            raw = raw_json_value(report, key)
            return "\u2013" if raw == "null" else raw
        ci = value("ci95_low") + " \u2026 " + value("ci95_high") if value("ci95_low") != "\u2013" \
            else "\u2013"
        expected = [value("N_value"), value("M"), json.loads(report)["S"] or "\u2013",
                    value("standard_error"), ci, value("deviation"), str(seed)]
        self.assertEqual(lesson["numbers"], expected)
        self.assertEqual(lesson["trace"], cli["trace"], "convergence.csv")
        self.assertEqual(lesson["series"], cli["series"], "estimates.txt")
        # The summary as --repeat --stats prints it, but for its time.
        without_time = [line for line in cli["stats"].splitlines() if not line.startswith("time:")]
        self.assertEqual([line for line in lesson["summary"].splitlines()
                          if not line.startswith("time:")], without_time)

    def test_lesson_links_equal_the_batch_front_ends(self):
        cases = [(dict(isolated=True), 11, "3000", 40), (dict(isolated=False), 12, "$7FF", 25),
                 (dict(isolated=True), 4000000000, "250000", 8)]
        for where, seed, text, repeats in cases:
            with self.subTest(seed=seed, n=text, **where):
                lesson = self.open_lesson({"seed": seed, "n": text, "run": 1, "colours": 1,
                                           "trace": 1, "repeat": repeats}, **where)
                self.assertEqual(lesson["parts"], [True, True, True])
                self.assert_lesson_equals_cli(lesson, seed, text, repeats)
                # The window made the same run.
                self.assertEqual(self.state()["labels"][2], json.loads(cli_output(
                    "--seed", str(seed), "--json", "--", text))["S"])

    def test_a_failed_run_and_one_without_points(self):
        # The panel answers once the window's error box has gone.
        self.open({"seed": 5, "n": "0", "run": 1, "trace": 1, "repeat": 3})
        self.assertEqual(self.wait_for(lambda s: s["box"], "the error box")["box"]["text"]
                         .split("\n")[0], "Invalid floating point operation.")
        self.answer_box([Keys.ENTER])
        lesson = self.answered()
        self.assertEqual(lesson["numbers"][:3], ["0", "0", "\u2013"])
        self.assertIsNone(lesson["trace"], "mcarea-cli writes no trace for a failed run")
        self.assertEqual(lesson["series"], cli_output("--seed", "5", "--repeat", "3", "0"))
        lesson = self.open_lesson({"seed": 6, "n": "-4", "run": 1, "trace": 1, "repeat": 2,
                                   "colours": 1})
        self.assert_lesson_equals_cli(lesson, 6, "-4", 2)

    def test_the_address_follows_the_panel(self):
        lesson = self.open_lesson({"seed": 21, "n": "500", "run": 1})
        self.assertEqual(lesson["parts"], [False, False, False])
        for box in ("lesson-colours", "lesson-trace", "lesson-repeat-on"):
            self.driver.find_element(By.ID, box).click()
        repeat = self.driver.find_element(By.ID, "lesson-repeat")
        repeat.clear()
        repeat.send_keys("7", Keys.TAB)
        lesson = self.answered()
        query = {"seed": ["21"], "n": ["500"], "colours": ["1"], "trace": ["1"], "repeat": ["7"],
                 "run": ["1"]}
        self.assertEqual(urllib.parse.parse_qs(lesson["address"][1:]), query)
        self.assertEqual(urllib.parse.parse_qs(urllib.parse.urlsplit(lesson["link"]).query), query)
        self.assert_lesson_equals_cli(lesson, 21, "500", 7)
        # The slider puts its N into the edit box; Run makes that run in the window and the panel.
        slider = self.driver.find_element(By.ID, "lesson-n")
        slider.send_keys(Keys.HOME)
        self.assertEqual(self.state()["edit"], "1")
        self.driver.find_element(By.ID, "lesson-run").click()
        lesson = self.answered()
        self.assertEqual(urllib.parse.parse_qs(lesson["address"][1:])["n"], ["1"])
        self.assert_lesson_equals_cli(lesson, 21, "1", 7)
        # Without a seed in the address, the lesson's link holds the seed the run drew.
        lesson = self.open_lesson({"n": "64", "run": 1})
        used = lesson["numbers"][6]
        self.assertEqual(urllib.parse.parse_qs(lesson["address"][1:]),
                         {"seed": [used], "n": ["64"], "run": ["1"]})

    def test_play_ends_on_the_coloured_picture(self):
        lesson = self.open_lesson({"seed": 8, "n": "20000", "run": 1, "play": 1})
        WebDriverWait(self.driver, 30).until(lambda d: d.execute_script(
            "return document.getElementById('lesson').dataset.played === '1'"))
        lesson = self.driver.execute_async_script(LESSON_SCRIPT)
        cli = cli_lesson(8, "20000", 1)
        self.assertTrue(lesson["picture"] == cli["picture"], "the last frame differs")
        self.assertEqual(lesson["running"], "n = 20000, S = " + json.loads(cli["report"])["S"])

    def test_the_coloured_picture_enlarged_pixel_for_pixel(self):
        expected = cli_lesson(9, "4000", 1)["picture"]
        sharp = start_browser(2)
        try:
            for scale, driver in ((1, self.driver), (2, sharp)):
                self.open_lesson({"seed": 9, "n": "4000", "run": 1, "colours": 1}, driver=driver)
                for zoom in (1, 2, 3):
                    with self.subTest(scale=scale, zoom=zoom):
                        driver.find_element(By.ID, f"lesson-zoom-{zoom}").click()
                        shot = inner_screenshot(driver, "lesson-picture", scale)
                        side = zoom * scale
                        self.assertEqual(shot.size, (200 * side, 200 * side))
                        pixels = shot.load()
                        shown = []
                        for y in range(200):
                            for x in range(200):
                                square = {pixels[x * side + i, y * side + j]
                                          for i in range(side) for j in range(side)}
                                shown.append(-1 if len(square) != 1 else
                                             int.from_bytes(bytes(square.pop()), "big"))
                        self.assertTrue(shown == expected, f"zoom {zoom} on a {scale}x screen")
            self.assertEqual(noisy(sharp), [])
        finally:
            sharp.quit()

    def test_a_phone_shows_every_control(self):
        phone = start_browser(2, size=(375, 667), mobile=True)
        try:
            phone.get(self.url({"seed": 1, "n": "abc", "colours": 1, "trace": 1, "repeat": 5}))
            WebDriverWait(phone, 60).until(lambda d: d.execute_script(
                "return document.getElementById('mcarea-screen').dataset.waits"))
            width = phone.execute_script("return innerWidth")
            self.assertEqual(width, 375)
            controls = [".mcarea-button", ".mcarea-edit", ".mcarea-label", ".mcarea-image",
                        "#lesson input", "#lesson button", "#lesson canvas", "#lesson svg"]
            for selector in controls:
                for left, right in phone.execute_script(
                        "return [...document.querySelectorAll(arguments[0])].map(e => "
                        "[e.getBoundingClientRect().left, e.getBoundingClientRect().right])",
                        selector):
                    self.assertTrue(0 <= left and right <= width, f"{selector}: {left} ... {right}")
            phone.find_element(By.CSS_SELECTOR, ".mcarea-button").click()
            WebDriverWait(phone, 60).until(lambda d: d.find_elements(By.CSS_SELECTOR, ".mcarea-box"))
            for part in (".mcarea-box", ".mcarea-box-ok", ".mcarea-box-cancel"):
                box = phone.find_element(By.CSS_SELECTOR, part).rect
                self.assertTrue(0 <= box["x"] and box["x"] + box["width"] <= width, part)
            self.assertEqual(noisy(phone), [])
        finally:
            phone.quit()

    def test_names_roles_and_keys(self):
        self.open_lesson({"seed": 2, "n": "100", "run": 1, "colours": 1, "trace": 1, "repeat": 3})
        named = self.driver.execute_script("""
            const at = (selector, name) => document.querySelector(selector).getAttribute(name);
            return [at('.mcarea-edit', 'aria-label'), at('.mcarea-image', 'role'),
                    at('.mcarea-image', 'aria-label'), at('#lesson-picture', 'role'),
                    at('#lesson-picture', 'aria-label'), at('#lesson-chart', 'aria-label'),
                    at('#lesson-histogram', 'aria-label'), at('.mcarea-button', 'lang'),
                    at('.mcarea-client > span:nth-of-type(3)', 'aria-live')];""")
        self.assertEqual(named, ["N", "img", "sample field", "img", "hits in colour",
                                 "convergence", "histogram", "ru", "polite"])
        self.assertEqual(self.driver.find_element(By.ID, "lesson-trace-file")
                         .get_attribute("download"), "convergence.csv")
        self.assertEqual(self.driver.find_element(By.ID, "lesson-estimates-file")
                         .get_attribute("download"), "estimates.txt")
        # F6 leaves the window for the panel and comes back; Tab then goes through the panel,
        # each control with a visible focus ring, to its links.
        self.driver.find_element(By.CSS_SELECTOR, ".mcarea-button").click()
        self.keys(Keys.F6)
        self.assertEqual(self.driver.switch_to.active_element.get_attribute("id"), "lesson-n")
        self.keys(Keys.F6)
        self.assertEqual(self.state()["focus"], "mcarea-button")
        self.keys(Keys.F6)
        seen = []
        for _ in range(25):
            active = self.driver.switch_to.active_element
            ring = self.driver.execute_script(
                "const s = getComputedStyle(arguments[0]);"
                "return s.outlineStyle !== 'none' && parseFloat(s.outlineWidth) >= 2;", active)
            seen.append((active.get_attribute("id"), ring))
            self.keys(Keys.TAB)
        ids = [name for name, _ in seen]
        for name in ("lesson-run", "lesson-colours", "lesson-zoom-2", "lesson-play",
                     "lesson-trace-file", "lesson-estimates-file", "lesson-copy", "lesson-link"):
            self.assertIn(name, ids)
        self.assertEqual([name for name, ring in seen if name.startswith("lesson") and not ring],
                         [])

    def test_bad_address_input(self):
        # A NUL or a line break in n is refused as the edit box would refuse that text, and shown.
        cases = [("5\x00abc", "5\u2400abc"), ("\n10", "\u240a10"), ("1\t\r", "1\u2409\u240d")]
        for text, shown in cases:
            with self.subTest(n=text):
                self.open({"seed": 1, "n": text, "run": 1})
                state = self.wait_for(lambda s: s["box"], "the error box")
                self.assertEqual(state["edit"], shown)
                if "\r" not in text:  # the box breaks its lines at a carriage return
                    self.assertEqual(state["box"]["text"].split("\n")[0],
                                     f'"{shown}" is an invalid integer.')
                if "\x00" not in text:  # a command line cannot hold a NUL
                    self.assertEqual(json.loads(cli_output("--json", "--", text))["error"]["message"],
                                     f'"{text}" is an invalid integer.')
                self.answer_box([Keys.ENTER])
        # What the user types replaces the text the address gave.
        edit = self.driver.find_element(By.CSS_SELECTOR, ".mcarea-edit")
        edit.send_keys(Keys.CONTROL, "a")
        edit.send_keys("25")
        self.assert_run_equals_cli(self.click_start(), 1, "25")
        # Bidirectional controls in a refused seed are shown as their codes.
        state = self.open({"seed": "\u202e12", "n": "5"})
        self.assertIn("\u201c<U+202E>12\u201d", state["warning"])
        self.assertNotIn("\u202e", state["warning"])
        # A long address is served: a text of N of 100 000 digits reaches the error box.
        state = self.open({"seed": 1, "n": "7" * 100000, "run": 1})
        state = self.wait_for(lambda s: s["box"], "the error box")
        self.assertEqual(len(state["box"]["text"].split("\n")[0]), 100000 + len('"" is an invalid integer.'))
        self.answer_box([Keys.ENTER])


if __name__ == "__main__":
    unittest.main(verbosity=2)
