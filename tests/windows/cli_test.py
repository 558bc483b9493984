"""The Windows batch front end under Wine against the Linux one: for the same seed, N and
separator both print the same S (or the same error) and leave the same picture, byte for byte.

usage: cli_test.py LINUX_CLI WINDOWS_CLI WINEPREFIX WORK_DIR"""

import os
import sys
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
