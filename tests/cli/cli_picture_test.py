#!/usr/bin/env python3
"""mcarea-cli --picture: the same pixels as PNG, PPM and PBM, a compressed PNG, and a file that
is replaced only once the new one is whole (the trace file too).

usage: cli_picture_test.py MCAREA_CLI"""
import os
import resource
import stat
import struct
import subprocess
import sys
import tempfile
import threading
import unittest
import zlib

CLI = sys.argv.pop(1)
# A build without Qt has no plotter and reads the locale through the C library alone.
WITHOUT_QT = os.environ.get("MCAREA_WITHOUT_QT") == "1"
WHITE, BLACK = (255, 255, 255), (0, 0, 0)


def run(*args, preexec=None, cwd=None):
    return subprocess.run([CLI, *args], capture_output=True, timeout=60, preexec_fn=preexec,
                          cwd=cwd)


def read_file(path):
    with open(path, "rb") as f:
        return f.read()


def png_pixels(data):
    """Strict reading of the PNGs this program writes: chunk CRCs, 1-bit grey or 8-bit RGB."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, chunks = 8, []
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        crc, = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        assert crc == zlib.crc32(kind + body), kind
        chunks.append((kind, body))
        pos += 12 + length
    assert [k for k, _ in chunks][0] == b"IHDR" and chunks[-1] == (b"IEND", b"")
    width, height, depth, colour, *_ = struct.unpack(">IIBBBBB", chunks[0][1])
    raw = zlib.decompress(b"".join(b for k, b in chunks if k == b"IDAT"))
    stride = (width * depth + 7) // 8 if colour == 0 else 3 * width
    pixels = []
    for y in range(height):
        row = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        assert row[0] == 0  # no filter
        for x in range(width):
            if colour == 0:
                assert depth == 1
                pixels.append(WHITE if row[1 + x // 8] >> (7 - x % 8) & 1 else BLACK)
            else:
                pixels.append(tuple(row[1 + 3 * x:4 + 3 * x]))
    return (width, height, depth, colour), pixels


def ppm_pixels(data):
    head, body = data.split(b"\n255\n", 1)
    assert head == b"P6\n200 200"
    return [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]


def pbm_pixels(data):
    head, body = data[:11], data[11:]
    assert head == b"P4\n200 200\n" and len(body) == 200 * 25
    return [BLACK if body[y * 25 + x // 8] >> (7 - x % 8) & 1 else WHITE
            for y in range(200) for x in range(200)]


class Formats(unittest.TestCase):
    def test_the_three_formats_hold_the_same_pixels(self):
        with tempfile.TemporaryDirectory() as tmp:
            for n in ("1000", "1000000", "0", "abc", "-5"):
                files = {}
                for ext in ("png", "ppm", "pbm"):
                    path = os.path.join(tmp, f"p.{ext}")
                    run("--seed", "3", "--picture", path, "--", n)
                    files[ext] = read_file(path)
                header, png = png_pixels(files["png"])
                self.assertEqual(header, (200, 200, 1, 0), n)  # 1-bit greyscale
                ppm = ppm_pixels(files["ppm"])
                self.assertEqual(len(ppm), 40000)
                self.assertTrue(set(ppm) <= {WHITE, BLACK})
                self.assertEqual(png, ppm, n)
                self.assertEqual(pbm_pixels(files["pbm"]), ppm, n)
                self.assertLess(len(files["png"]), 3000, n)
                if n == "abc":
                    self.assertEqual(set(ppm), {WHITE})


class Replacing(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.tmp = self.dir.name
        self.path = os.path.join(self.tmp, "run.ppm")
        with open(self.path, "wb") as f:
            f.write(b"the old picture")
        os.chmod(self.path, 0o640)

    def tearDown(self):
        self.dir.cleanup()

    def assert_old_file_alone(self):
        self.assertEqual(os.listdir(self.tmp), ["run.ppm"])
        self.assertEqual(read_file(self.path), b"the old picture")

    def test_a_write_cut_short_leaves_the_old_file(self):
        got = run("--seed", "1", "--picture", self.path, "1000",
                  preexec=lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (50 * 512,) * 2))
        self.assertEqual(got.returncode, 1)
        self.assertEqual(got.stderr.decode(),
                         f"mcarea-cli: cannot write {self.path}: File too large\n")
        self.assertEqual(got.stdout, b"")
        self.assert_old_file_alone()

    def test_a_trace_cut_short_leaves_the_old_file_too(self):
        trace = os.path.join(self.tmp, "run.csv")
        with open(trace, "wb") as f:
            f.write(b"the old trace")
        got = run("--seed", "1", "--trace", trace, "1000000",
                  preexec=lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (512,) * 2))
        self.assertEqual(got.returncode, 1)
        self.assertEqual(read_file(trace), b"the old trace")
        self.assertEqual(sorted(os.listdir(self.tmp)), ["run.csv", "run.ppm"])

    def test_a_folder_in_the_way_leaves_nothing_behind(self):
        os.mkdir(os.path.join(self.tmp, "dir.png"))
        got = run("--picture", os.path.join(self.tmp, "dir.png"), "1000", cwd=self.tmp)
        self.assertEqual(got.returncode, 1)
        self.assertTrue(got.stderr.decode().endswith("dir.png: Is a directory\n"))
        self.assertEqual(sorted(os.listdir(self.tmp)), ["dir.png", "run.ppm"])
        got = run("--picture", os.path.join(self.tmp, "missing", "p.png"), "1000")
        self.assertTrue(got.stderr.decode().endswith("p.png: No such file or directory\n"))

    def test_a_new_file_replaces_the_old_with_its_permissions(self):
        self.assertEqual(run("--seed", "1", "--picture", "run.ppm", "1000", cwd=self.tmp)
                         .returncode, 0)
        self.assertEqual(os.listdir(self.tmp), ["run.ppm"])
        self.assertEqual(stat.S_IMODE(os.stat(self.path).st_mode), 0o640)
        self.assertEqual(len(ppm_pixels(read_file(self.path))), 40000)
        fresh = os.path.join(self.tmp, "fresh.pbm")
        old_mask = os.umask(0o027)
        try:
            run("--seed", "1", "--picture", fresh, "1000")
        finally:
            os.umask(old_mask)
        self.assertEqual(stat.S_IMODE(os.stat(fresh).st_mode), 0o640)

    # Every name the file system takes, up to its 255 bytes, though the temporary file beside it
    # needs a dot and a suffix more: it is then named shorter, at a whole UTF-8 character.
    def test_names_as_long_as_the_file_system_takes_are_written_and_replaced(self):
        names = [("p" * 251 + ".pbm", "--picture"), ("é" * 125 + "x.png", "--picture"),
                 ("€" * 83 + ".csv", "--trace"), ("s" * 251 + ".svg", "--plot")]
        if WITHOUT_QT:  # no plotter in a build without Qt
            names = [(name, option) for name, option in names if option != "--plot"]
        for name, option in names:
            with self.subTest(option=option, length=len(name.encode())):
                for _ in range(2):  # a new file, then one replaced
                    got = run("--seed", "1", option, name, "1000", cwd=self.tmp)
                    self.assertEqual((got.returncode, got.stderr), (0, b""))
                self.assertEqual(sorted(os.listdir(self.tmp)), sorted(["run.ppm", name]))
                self.assertGreater(os.path.getsize(os.path.join(self.tmp, name)), 100)
                os.remove(os.path.join(self.tmp, name))
        got = run("--picture", "n" * 252 + ".pbm", "1000", cwd=self.tmp)
        self.assertTrue(got.stderr.decode().endswith(".pbm: File name too long\n"), got.stderr)
        self.assert_old_file_alone()

    def test_readers_alongside_see_only_whole_files(self):
        want = {}
        for seed in ("1", "2"):
            run("--seed", seed, "--picture", self.path, "1000")
            want[seed] = read_file(self.path)
        seen, done = [], threading.Event()

        def read():
            while not done.is_set():
                seen.append(read_file(self.path))

        reader = threading.Thread(target=read)
        reader.start()
        try:
            for i in range(40):
                run("--seed", "12"[i % 2], "--picture", self.path, "1000")
        finally:
            done.set()
            reader.join()
        self.assertTrue(seen)
        self.assertTrue(all(data in want.values() for data in seen))


if __name__ == "__main__":
    unittest.main()
