"""The Windows batch front end under Wine against the Linux one: for the same seed, N and
separator both print the same S (or the same error) and leave the same picture, byte for byte.

usage: cli_test.py LINUX_CLI WINDOWS_CLI WINEPREFIX WORK_DIR"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import wine_session

LINUX_CLI, WINDOWS_CLI, PREFIX, WORK = map(os.path.abspath, sys.argv[1:5])

# (locale, arguments): seeds at both ends of their range, N that the text rules accept in odd
# forms, each error, N = 0, and a run large enough for the engine's worker threads.
CASES = [
    ("C.UTF-8", ["--seed", "5", "--stats", "1000000"]),
    ("C.UTF-8", ["--seed", "0", "1"]),
    ("C.UTF-8", ["--seed", "4294967295", "1000"]),
    ("C.UTF-8", ["--seed", "123", "$1F"]),
    ("C.UTF-8", ["--seed", "77", " 42"]),
    ("C.UTF-8", ["--seed", "31337", "7000001"]),
    ("C.UTF-8", ["--seed", "8", "--threads", "3", "5000000"]),
    ("C.UTF-8", ["--seed", "9", "0"]),
    ("C.UTF-8", ["--seed", "9", ""]),
    ("C.UTF-8", ["--seed", "9", "42 "]),
    ("C.UTF-8", ["--seed", "9", "2147483648"]),
    ("C.UTF-8", ["--seed", "9", "--", "-5"]),
    ("C.UTF-8", ["--seed", "2024", "--separator", ",", "333"]),
    ("ru_RU.UTF-8", ["--seed", "2024", "333"]),
    ("ru_RU.UTF-8", ["--seed", "11", "0"]),
    ("C.UTF-8", ["--seed", "x", "10"]),
    # Arguments outside the ANSI code page: read as the UTF-16 typed, so as on Linux.
    ("C.UTF-8", ["--seed", "3", "--separator", "é", "1000"]),
    ("C.UTF-8", ["--seed", "3", "--separator", "日", "1000"]),
    ("C.UTF-8", ["--seed", "3", "日本"]),
    ("C.UTF-8", ["--seed", "3", "\u00e91"]),
    ("C.UTF-8", ["--seed", "3", "--stats", "Ω"]),
    ("C.UTF-8", ["--separator", "\n", "1"]),
    ("C.UTF-8", ["--version"]),
]


def comparable(stdout):
    # The elapsed time is the one line that legitimately differs.
    lines = wine_session.normalise_newlines(stdout).splitlines()
    return [line for line in lines if not line.startswith("time:")]


class BatchFrontEndUnderWine(unittest.TestCase):
    def run_both(self, number, locale, args):
        results = []
        for side in ("linux", "windows"):
            picture = os.path.join(WORK, f"case{number}-{side}.ppm")
            if os.path.exists(picture):
                os.remove(picture)
            full = ["--picture", picture] + args
            if side == "linux":
                env = dict(os.environ, LC_ALL=locale)
                command = [LINUX_CLI] + full
            else:
                env = wine_session.wine_environment(PREFIX, locale=locale)
                full[1] = "Z:" + picture.replace("/", "\\")
                command = ["wine", WINDOWS_CLI] + full
            code, stdout, stderr = wine_session.run_captured(command, env, timeout=120)
            data = None
            if os.path.exists(picture):
                with open(picture, "rb") as f:
                    data = f.read()
            results.append((code, comparable(stdout),
                            wine_session.normalise_newlines(stderr).strip(), data))
        return results

    def test_same_text_error_and_picture(self):
        for number, (locale, args) in enumerate(CASES):
            with self.subTest(locale=locale, args=args):
                linux, windows = self.run_both(number, locale, args)
                self.assertEqual(linux[:3], windows[:3])
                self.assertEqual(linux[3] is None, windows[3] is None)
                if linux[3] is not None:
                    self.assertTrue(linux[3] == windows[3], "the pictures differ")

    def windows(self, args, **kwargs):
        env = wine_session.wine_environment(PREFIX)
        with tempfile.TemporaryFile() as err:
            code = subprocess.run(["wine", WINDOWS_CLI, *args], env=env, stderr=err,
                                  timeout=120, **kwargs).returncode
            err.seek(0)
            return code, wine_session.normalise_newlines(err.read().decode("utf-8", "replace"))

    def test_plotting_is_said_to_be_linux_only(self):
        # The help is the Linux one with one line more under --plot; --plot itself fails so.
        env = wine_session.wine_environment(PREFIX)
        _, help_text, _ = wine_session.run_captured(["wine", WINDOWS_CLI, "--help"], env, 60)
        linux = subprocess.run([LINUX_CLI, "--help"], capture_output=True, text=True,
                               timeout=60).stdout.split("\n")
        note = " " * 18 + "(not in this build: plotting is on Linux only)"
        plot_at = next(i for i, line in enumerate(linux) if line.startswith("  --plot "))
        at = next(i for i, line in enumerate(linux) if i > plot_at and line.startswith("  -"))
        self.assertEqual(wine_session.normalise_newlines(help_text).split("\n"),
                         linux[:at] + [note] + linux[at:])
        # Refused before the run: no report, no picture, nothing on standard output.
        plot = "Z:" + os.path.join(WORK, "plot.svg").replace("/", "\\")
        picture = os.path.join(WORK, "before-plot.png")
        for made in (["--picture", "Z:" + picture.replace("/", "\\")], ["--repeat", "3"]):
            with self.subTest(made=made):
                code, out, err = wine_session.run_captured(
                    ["wine", WINDOWS_CLI, "--seed", "1", *made, "--json", "--plot", plot, "100"],
                    env, 60)
                self.assertEqual((code, out), (1, ""))
                self.assertEqual(wine_session.normalise_newlines(err),
                                 f"mcarea-cli: cannot plot {plot}: this build has no plotting "
                                 "program: plotting is on Linux only\n")
                self.assertFalse(os.path.exists(picture), "the run was made")
                self.assertFalse(os.path.exists(os.path.join(WORK, "plot.svg")))

    def test_lost_output_is_a_write_error(self):
        with open("/dev/full", "wb") as full:
            self.assertEqual(self.windows(["--seed", "1", "1000"], stdout=full),
                             (1, "mcarea-cli: write error: No space left on device\n"))
        code, err = self.windows(["--json", "1000"], preexec_fn=lambda: os.close(1))
        self.assertEqual((code, err.splitlines()[-1][:24]), (1, "mcarea-cli: write error:"))

    def test_pictures_by_wide_paths_replace_the_old_file_whole(self):
        folder = os.path.join(WORK, "wide-é日")
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(os.path.join(folder, "dir.png"))
        target = os.path.join(folder, "bild-ü.pbm")
        with open(target, "wb") as f:
            f.write(b"old")
        windows_path = lambda p: "Z:" + p.replace("/", "\\")
        self.assertEqual(self.windows(["--seed", "1", "--picture", windows_path(target), "1000"],
                                      stdout=subprocess.DEVNULL), (0, ""))
        linux = os.path.join(WORK, "linux.pbm")
        subprocess.run([LINUX_CLI, "--seed", "1", "--picture", linux, "1000"], check=True,
                       stdout=subprocess.DEVNULL)
        with open(target, "rb") as a, open(linux, "rb") as b:
            self.assertTrue(a.read() == b.read(), "the pictures differ")
        code, err = self.windows(["--picture", windows_path(os.path.join(folder, "dir.png")),
                                  "1000"], stdout=subprocess.DEVNULL)
        self.assertEqual(code, 1)
        self.assertTrue(err.startswith("mcarea-cli: cannot write "), err)
        self.assertEqual(sorted(os.listdir(folder)), ["bild-ü.pbm", "dir.png"])

    def test_files_in_a_folder_beyond_260_characters(self):
        # Wine takes such paths, as Windows does for a long-path-aware program where it allows
        # them; the temporary file beside the target is named within the same path.
        folder = os.path.join(WORK, *(letter * 120 for letter in "abc"))
        shutil.rmtree(os.path.join(WORK, "a" * 120), ignore_errors=True)
        os.makedirs(folder)
        picture, trace = os.path.join(folder, "p.png"), os.path.join(folder, "t.csv")
        windows_path = lambda p: "Z:" + p.replace("/", "\\")
        self.assertEqual(self.windows(["--seed", "1", "--picture", windows_path(picture),
                                       "--trace", windows_path(trace), "1000"],
                                      stdout=subprocess.DEVNULL), (0, ""))
        self.assertEqual(sorted(os.listdir(folder)), ["p.png", "t.csv"])
        linux = os.path.join(WORK, "linux-long.png")
        subprocess.run([LINUX_CLI, "--seed", "1", "--picture", linux, "1000"], check=True,
                       stdout=subprocess.DEVNULL)
        with open(picture, "rb") as a, open(linux, "rb") as b:
            self.assertTrue(a.read() == b.read(), "the pictures differ")

    def test_an_unseeded_run_reports_the_seed_it_drew(self):
        env = wine_session.wine_environment(PREFIX)
        reports = []
        for args in (["--json", "1000"], ["--json", "1000"]):
            code, out, _ = wine_session.run_captured(["wine", WINDOWS_CLI, *args], env, 120)
            reports.append(json.loads(out))
        self.assertNotEqual(reports[0]["seed"], reports[1]["seed"])
        code, out, _ = wine_session.run_captured(
            [LINUX_CLI, "--json", "--seed", str(reports[0]["seed"]), "1000"], None, 60)
        self.assertEqual(json.loads(out)["S"], reports[0]["S"])

    def test_locale_separators_really_differ(self):
        # Guards the table above: without it the ru_RU cases could pass on a full stop.
        _, windows = self.run_both(99, "ru_RU.UTF-8", ["--seed", "2024", "333"])
        self.assertIn(",", windows[1][0])


if __name__ == "__main__":
    wine_session.require([LINUX_CLI, WINDOWS_CLI])
    os.makedirs(WORK, exist_ok=True)
    wine_session.keep_wineserver(PREFIX)
    try:
        unittest.main(argv=sys.argv[:1], verbosity=2)
    finally:
        wine_session.stop_wineserver(PREFIX)
