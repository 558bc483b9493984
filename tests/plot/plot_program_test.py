#!/usr/bin/env python3
"""mcarea-plot as a user meets it: it draws every file mcarea-cli writes (and names the option
for the other kind), its PNG is true colour at the size asked for, and a write that fails, an
input that is no file, a memory limit or extreme values end with one line and exit status 1,
the old plot untouched and nothing left behind.

usage: plot_program_test.py MCAREA_CLI MCAREA_PLOT"""
import os
import re
import resource
import shutil
import stat
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree
import zlib

CLI, PLOT = os.path.abspath(sys.argv.pop(1)), os.path.abspath(sys.argv.pop(1))
SANITIZED = os.environ.get("MCAREA_SANITIZED") == "1"


def limited(kind, value):
    return lambda: resource.setrlimit(kind, (value, value))


def plot(*args, stdin=None, cwd=None, limit=None, env=None):
    return subprocess.run([PLOT, *args], input=stdin, capture_output=True, cwd=cwd, timeout=60,
                          preexec_fn=limit, env=env)


def content(path):
    with open(path, "rb") as f:
        return f.read()


def cli(*args, cwd=None):
    got = subprocess.run([CLI, *args], capture_output=True, cwd=cwd, timeout=60)
    assert got.returncode == 0, got.stderr
    return got.stdout


def read_png(data):
    """(width, height, colour type, bit depth, chunk names, RGB rows) of a PNG."""
    assert data.startswith(b"\x89PNG\r\n\x1a\n")
    at, chunks, idat = 8, [], b""
    while at < len(data):
        length, name = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        chunks.append(name.decode())
        if name == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
        if name == b"IDAT":
            idat += body
        at += 12 + length
    rows, raw, stride, previous = [], zlib.decompress(idat), width * 3, bytes(width * 3)
    if colour != 2 or depth != 8:
        return width, height, colour, depth, chunks, []
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 3] if i >= 3 else 0
            b, c = previous[i], previous[i - 3] if i >= 3 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, colour, depth, chunks, rows


class EveryOutputOfTheBatchFrontEnd(unittest.TestCase):
    def test_traces_draw_a_convergence_and_estimates_a_histogram(self):
        with tempfile.TemporaryDirectory() as cwd:
            cli("--seed", "5", "--trace", "t.csv", "20000", cwd=cwd)
            cli("--seed", "5", "--trace", "t.jsonl", "20000", cwd=cwd)
            traces = {"--trace FILE.csv": content(os.path.join(cwd, "t.csv")),
                      "--trace FILE.jsonl": content(os.path.join(cwd, "t.jsonl")),
                      "--trace -": cli("--seed", "5", "--trace", "-", "20000"),
                      "--json --trace -": cli("--seed", "5", "--json", "--trace", "-", "20000"),
                      "--trace-density 10 --trace -":
                          cli("--seed", "5", "--trace-density", "10", "--trace", "-", "20000")}
            estimates = {
                "N": cli("--seed", "1", "1000"),
                "--stats": cli("--seed", "1", "--stats", "1000"),
                "--json": cli("--seed", "1", "--json", "1000"),
                "--json --stats": cli("--seed", "1", "--json", "--stats", "1000"),
                "--repeat": cli("--seed", "1", "--repeat", "30", "1000"),
                "--repeat --stats": cli("--seed", "1", "--repeat", "30", "--stats", "1000"),
                "--repeat --json": cli("--seed", "1", "--repeat", "30", "--json", "1000"),
                "--separator , --repeat": cli("--separator", ",", "--repeat", "30", "1000"),
                "--separator , --repeat --json --stats":
                    cli("--separator", ",", "--repeat", "30", "--json", "--stats", "1000")}
            for kind, text in traces.items():
                got = plot("-", "c.svg", stdin=text, cwd=cwd)
                self.assertEqual((got.returncode, got.stderr), (0, b""), kind)
                self.assertTrue("|S − 0.9999|".encode() in content(os.path.join(cwd, "c.svg")))
                got = plot("--histogram", "-", "h.svg", stdin=text, cwd=cwd)
                self.assertEqual(got.returncode, 1, kind)
                self.assertIn(b"draw a trace without --histogram", got.stderr, kind)
            for kind, text in estimates.items():
                got = plot("--histogram", "-", "h.svg", stdin=text, cwd=cwd)
                self.assertEqual((got.returncode, got.stderr), (0, b""), kind)
                svg = content(os.path.join(cwd, "h.svg"))
                self.assertTrue(b"mean" in svg, kind)
                # The normal curve of the true p wherever the input says N.
                self.assertEqual(b"normal curve" in svg, b"--json" in kind.encode(), kind)
                got = plot("-", "c.svg", stdin=text, cwd=cwd)
                self.assertEqual(got.returncode, 1, kind)
                self.assertIn(b"draw estimates with --histogram", got.stderr, kind)
                self.assertEqual(got.stderr.count(b"\n"), 1, kind)

    def test_no_text_is_elided_at_any_size(self):
        trace = cli("--seed", "5", "--trace-density", "10", "--trace", "-", "1000000")
        runs = cli("--seed", "1", "--repeat", "300", "--json", "1000")
        svg = "{http://www.w3.org/2000/svg}"
        # Whole, though the document may write a text in several runs of glyphs.
        whole = {"": ["its 95% interval", "true value 0.9999", "S beyond the panel", "1.96 σ/√n",
                      "n, the points so far"],
                 "--histogram": ["300 runs", "true value 0.9999", "runs in the bin",
                                 "normal curve for p = 0.49995: σ = 0.0316"]}
        with tempfile.TemporaryDirectory() as cwd:
            for size in ("200x200", "640x480", "800x600", "960x540", "1024x768", "1920x1080",
                         "4000x200", "200x4000", "4000x4000"):
                for kind, text in (("", trace), ("--histogram", runs)):
                    args = [kind] if kind else []
                    got = plot(*args, "--size", size, "-", "p.svg", stdin=text, cwd=cwd)
                    self.assertEqual((got.returncode, got.stderr), (0, b""), (size, kind))
                    root = xml.etree.ElementTree.fromstring(content(os.path.join(cwd, "p.svg")))
                    shown = ["".join(t.itertext()).strip() for t in root.iter(svg + "text")]
                    for t in shown:
                        self.assertFalse("…" in t or "..." in t, (size, kind, t))
                    joined = "".join(shown).replace(" ", "")
                    for t in whole[kind]:
                        self.assertIn(t.replace(" ", ""), joined, (size, kind))
                    # The PNG is drawn from the same layout; drawn here at the slides' sizes.
                    if size not in ("640x480", "1024x768", "1920x1080"):
                        continue
                    got = plot(*args, "--size", size, "--scale", "1", "-", "p.png", stdin=text,
                               cwd=cwd)
                    self.assertEqual((got.returncode, got.stderr), (0, b""), (size, kind))
                    self.assertEqual(read_png(content(os.path.join(cwd, "p.png")))[:2],
                                     tuple(int(v) for v in size.split("x")))

    def test_a_trace_in_any_order_draws_the_same_plot(self):
        with tempfile.TemporaryDirectory() as cwd:
            lines = cli("--seed", "5", "--trace", "-", "100000").splitlines(keepends=True)
            shuffled = lines[:1] + lines[:0:-1]  # the header, then the rows backwards
            self.assertEqual(plot("-", "a.svg", stdin=b"".join(lines), cwd=cwd).returncode, 0)
            self.assertEqual(plot("-", "b.svg", stdin=b"".join(shuffled), cwd=cwd).returncode, 0)
            self.assertEqual(content(os.path.join(cwd, "a.svg")), content(os.path.join(cwd, "b.svg")))

    def test_a_title_is_text_in_the_svg_never_markup(self):
        inputs = {"": cli("--seed", "1", "--trace", "-", "1000"),
                  "--histogram": cli("--seed", "1", "--repeat", "20", "1000")}
        for title, shown in [('</title><script>alert(1)</script> & "x"',
                              '</title><script>alert(1)</script> & "x"'),
                             ("<b>x</b>", "<b>x</b>"), ("&#1;", "&#1;"),
                             ("a\x01b\x1fc", "a\ufffdb\ufffdc")]:
            for kind, text in inputs.items():
                with self.subTest(title=title, kind=kind), tempfile.TemporaryDirectory() as cwd:
                    args = [kind] if kind else []
                    got = plot(*args, "--title", title, "-", "p.svg", stdin=text, cwd=cwd)
                    self.assertEqual(got.returncode, 0, got.stderr)
                    root = xml.etree.ElementTree.fromstring(content(os.path.join(cwd, "p.svg")))
                    svg = "{http://www.w3.org/2000/svg}"
                    self.assertEqual(root.find(svg + "title").text, shown)
                    self.assertEqual(list(root.iter(svg + "script")), [])
                    texts = ["".join(t.itertext()).strip() for t in root.iter(svg + "text")]
                    self.assertIn(shown, texts)
                    # Drawn in the regular face only: no markup made any of it bold.
                    weights = {t.get("font-weight") for t in root.iter(svg + "text")} | {
                        g.get("font-weight") for g in root.iter(svg + "g")}
                    self.assertNotIn("bold", weights)
                    self.assertFalse({w for w in weights if w and w.isdigit() and int(w) > 400})

    def test_a_long_title_costs_no_more_than_a_short_one(self):
        if SANITIZED:
            self.skipTest("the sanitizers need more address space than the limit leaves")
        trace = cli("--seed", "1", "--trace", "-", "1000")
        estimates = cli("--seed", "1", "--repeat", "20", "1000")
        with tempfile.TemporaryDirectory() as cwd:
            for args, text in (([], trace), (["--histogram"], estimates)):
                got = plot(*args, "--title", "long title " * 10000, "-", "p.svg", stdin=text,
                           cwd=cwd, limit=limited(resource.RLIMIT_AS, 400 << 20))
                self.assertEqual((got.returncode, got.stderr), (0, b""), args)
                root = xml.etree.ElementTree.fromstring(content(os.path.join(cwd, "p.svg")))
                lines = [t for t in root.iter("{http://www.w3.org/2000/svg}text")
                         if "".join(t.itertext()).startswith("long title")]
                self.assertTrue(1 <= len(lines) <= 3, len(lines))

    def test_png_is_true_colour_at_the_size_asked_for(self):
        with tempfile.TemporaryDirectory() as cwd:
            trace = cli("--seed", "5", "--trace", "-", "100000")
            for args, size in [((), (1920, 1080)), (("--size", "640x400", "--scale", "1"), (640, 400)),
                               (("--scale=3",), (2880, 1620))]:
                got = plot(*args, "-", "c.png", stdin=trace, cwd=cwd)
                self.assertEqual(got.returncode, 0, got.stderr)
                width, height, colour, depth, chunks, rows = read_png(
                    content(os.path.join(cwd, "c.png")))
                self.assertEqual((width, height, colour, depth), (*size, 2, 8), args)
                self.assertNotIn("PLTE", chunks)
            # The plot's colours exactly, and the shades between them: no palette.
            pixels = {row[i:i + 3] for row in rows for i in range(0, len(row), 3)}
            for colour in (b"\x00\x72\xb2", b"\xe6\x9f\x00", b"\xff\xff\xff"):
                self.assertIn(colour, pixels)
            self.assertGreater(len(pixels), 256)


class Faults(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.trace = cli("--seed", "5", "--trace", "-", "100000")
        self.old = os.path.join(self.dir, "p.svg")
        with open(self.old, "w") as f:
            f.write("the old plot")

    def tearDown(self):
        shutil.rmtree(self.dir)

    def assert_nothing_changed(self):
        self.assertEqual(sorted(os.listdir(self.dir)), ["p.svg"])
        self.assertEqual(content(self.old), b"the old plot")

    def test_a_failed_write_says_why_and_leaves_the_old_plot(self):
        for name in ("p.svg", "p.png"):
            got = plot("-", name, stdin=self.trace, cwd=self.dir,
                       limit=limited(resource.RLIMIT_FSIZE, 4096))
            self.assertEqual(got.returncode, 1)
            self.assertEqual(got.stderr, f"mcarea-plot: cannot write {name}: File too large\n".encode())
            self.assert_nothing_changed()
        got = plot("-", "nodir/p.svg", stdin=self.trace, cwd=self.dir)
        self.assertEqual(got.stderr, b"mcarea-plot: cannot write nodir/p.svg: No such file or directory\n")

    def test_a_full_disk(self):
        if shutil.which("unshare") is None or os.geteuid() != 0:
            self.skipTest("a small file system of its own needs unshare and root")
        script = ("mount -t tmpfs -o size=64k none \"$1\" && head -c 61440 /dev/zero > \"$1/filler\""
                  " && echo old > \"$1/p.svg\" && \"$2\" - \"$1/p.svg\"; echo \"exit $?\";"
                  " cat \"$1/p.svg\"; ls -a \"$1\"")
        got = subprocess.run(["unshare", "-m", "sh", "-c", script, "sh", self.dir, PLOT],
                             input=self.trace, capture_output=True, timeout=60)
        if b"mount" in got.stderr and b"exit" not in got.stdout:
            self.skipTest("no tmpfs here: " + got.stderr.decode())
        self.assertEqual(got.stderr, f"mcarea-plot: cannot write {self.dir}/p.svg: "
                                     "No space left on device\n".encode())
        self.assertEqual(got.stdout.split(), [b"exit", b"1", b"old", b".", b"..", b"filler", b"p.svg"])

    def test_a_fifo_or_a_link_is_replaced_by_the_plot(self):
        fifo, link, target = (os.path.join(self.dir, n) for n in ("f.svg", "l.svg", "target"))
        os.mkfifo(fifo)
        with open(target, "w") as f:
            f.write("kept")
        os.symlink(target, link)
        for path in (fifo, link):
            got = plot("-", path, stdin=self.trace)
            self.assertEqual(got.returncode, 0, got.stderr)
            self.assertTrue(stat.S_ISREG(os.lstat(path).st_mode))
            self.assertTrue(content(path).startswith(b"<?xml"))
        self.assertEqual(content(target), b"kept")

    def test_an_input_that_cannot_be_read(self):
        for path, reason in [(self.dir, "Is a directory"), ("/nonexistent", "No such file or directory")]:
            got = plot(path, "p.svg", cwd=self.dir)
            self.assertEqual((got.returncode, got.stderr),
                             (1, f"mcarea-plot: cannot read {path}: {reason}\n".encode()))
        self.assert_nothing_changed()

    def test_a_memory_limit_gives_one_line_not_a_hang_or_a_crash(self):
        if SANITIZED:
            self.skipTest("the sanitizers need more address space than the limits leave")
        # A font library short of memory may cache a font folder as empty: these runs get a
        # cache of their own, filled first without a limit, and never touch the system's.
        fonts = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, fonts)
        with open(os.path.join(fonts, "fonts.conf"), "w") as f:
            f.write(f'<?xml version="1.0"?><fontconfig><dir>/usr/share/fonts</dir>'
                    f'<cachedir>{fonts}/cache</cachedir>'
                    f'<include ignore_missing="yes">/etc/fonts/conf.d</include></fontconfig>')
        env = {**os.environ, "FONTCONFIG_FILE": os.path.join(fonts, "fonts.conf")}
        self.assertEqual(plot("-", "p.png", stdin=self.trace, cwd=self.dir, env=env).returncode, 0)
        estimates = cli("--seed", "2", "--repeat", "1000", "1000")
        refused = 0
        for megabytes in (64, 80, 90, 100, 120, 160, 250):
            for args, text in (([], self.trace), (["--histogram"], estimates)):
                for name in ("p.svg", "p.png"):
                    got = plot(*args, "-", name, stdin=text, cwd=self.dir, env=env,
                               limit=limited(resource.RLIMIT_AS, megabytes << 20))
                    if got.returncode == 127 and b"error while loading shared libraries" in got.stderr:
                        continue  # the loader's own refusal, before the program starts
                    self.assertIn(got.returncode, (0, 1), (megabytes, name, got.stderr))
                    if got.returncode == 1:
                        refused += 1
                        self.assertRegex(got.stderr, rb"^mcarea-plot: out of memory[^\n]*\n$")
                        self.assertEqual([n for n in os.listdir(self.dir) if n.startswith(".")], [])
        self.assertGreater(refused, 0)

    def test_memory_follows_the_output_not_the_input(self):
        if SANITIZED:
            self.skipTest("the sanitizers need more address space than the limit leaves")
        limit = limited(resource.RLIMIT_AS, 400 << 20)
        got = plot("/dev/zero", "p.svg", cwd=self.dir, limit=limit)
        self.assertEqual((got.returncode, got.stderr),
                         (1, b"mcarea-plot: /dev/zero: line 1 is longer than 1048576 bytes: "
                             b"it is not an output of mcarea-cli\n"))
        self.assert_nothing_changed()
        # A million rows, each n once: a plot shows no more of them than its width can.
        rows = "".join(f"{n},{n // 2},{2 * (n // 2) / n},0.01,0.9,1.1,0\n" for n in range(1, 1000001))
        trace = ("n,M,S,standard_error,ci95_low,ci95_high,deviation\n" + rows).encode()
        got = plot("-", "q.svg", stdin=trace, cwd=self.dir, limit=limit)
        self.assertEqual((got.returncode, got.stderr), (0, b""))

    def test_extreme_estimates_are_drawn_and_non_finite_ones_refused(self):
        for text in (b"1e308\n-1e308\n", b"5e-324\n0\n", b"1.7976931348623157e308\n" * 3,
                     b"-1.7976931348623157e308\n1.7976931348623157e308\n0\n", b"0.5\n",
                     b"1\n1.0000000000000002\n", b"2\n" * 5000, b"1\n1e308\n1.1\n"):
            # With N known too: the normal curve over bins far wider than its σ.
            for points in ([], ["--points", "1000"]):
                got = plot("--histogram", *points, "-", "p.svg", stdin=text, cwd=self.dir)
                self.assertEqual((got.returncode, got.stderr), (0, b""), (text[:40], points))
                self.assertTrue(content(self.old).endswith(b"</svg>\n"))
                # The count axis has its ticks: more than a 0.
                root = xml.etree.ElementTree.fromstring(content(self.old))
                texts = {"".join(t.itertext()).strip()
                         for t in root.iter("{http://www.w3.org/2000/svg}text")}
                self.assertTrue([t for t in texts if re.fullmatch("[1-9][0-9 ]*", t)],
                                (text[:40], points, texts))
        for text, line in ((b"1\ninf\n", b"line 2 holds inf"), (b"nan\n", b"line 1 holds nan"),
                           (b"1\n2\n1e999\n", b"line 3 holds 1e999")):
            got = plot("--histogram", "-", "q.svg", stdin=text, cwd=self.dir)
            self.assertEqual(got.returncode, 1)
            self.assertEqual(got.stderr, b"mcarea-plot: -: " + line + b", not a finite number\n")

    def test_messages_show_control_characters_escaped(self):
        got = plot("in\nput\x1b[2J.csv", "p.svg", cwd=self.dir)
        self.assertEqual((got.returncode, got.stderr),
                         (1, b"mcarea-plot: cannot read in\\nput\\u001b[2J.csv: "
                             b"No such file or directory\n"))
        got = plot("-", "no\rdir/p.svg", stdin=self.trace, cwd=self.dir)
        self.assertEqual(got.stderr, b"mcarea-plot: cannot write no\\rdir/p.svg: "
                                     b"No such file or directory\n")
        self.assert_nothing_changed()

    def test_help_and_version_say_when_they_cannot_be_written(self):
        for args, first in ((["--help"], b"usage: mcarea-plot ["), (["-V"], b"mcarea-plot (mcarea) ")):
            got = plot(*args)
            self.assertEqual((got.returncode, got.stderr), (0, b""))
            self.assertTrue(got.stdout.startswith(first), got.stdout)
            with open("/dev/full", "wb") as full:
                got = subprocess.run([PLOT, *args], stdout=full, stderr=subprocess.PIPE, timeout=60)
            self.assertEqual((got.returncode, got.stderr),
                             (1, b"mcarea-plot: write error: No space left on device\n"))

    def test_usage_errors_give_the_reason_first(self):
        for args, reason in ((["p.svg"], b"INPUT and OUTPUT are both needed"),
                             (["--title", "a", "--title", "b", "-", "p.svg"], b"--title is given twice")):
            got = plot(*args, cwd=self.dir)
            self.assertEqual(got.returncode, 2)
            self.assertEqual(got.stderr.split(b"\n")[0], b"mcarea-plot: " + reason)
        self.assert_nothing_changed()


if __name__ == "__main__":
    unittest.main()
