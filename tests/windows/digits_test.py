"""The same digits on Windows as on Linux: under Wine, the Windows batch front end's JSON reports,
traces and repeat summaries must be the Linux build's bytes, line ends included; only the
elapsed seconds may differ. The figures beside S (standard error, interval, mean, spread) are
doubles: computed on the x87 they would round twice and differ in their last digits.

Few Wine processes: a series of 200 runs is one process, and each line of it is the report of
one seeded run.

usage: digits_test.py LINUX_CLI WINDOWS_CLI WINEPREFIX"""

import re
import subprocess
import sys
import unittest

import wine_session

LINUX_CLI, WINDOWS_CLI, PREFIX = sys.argv[1:4]

# N for series of 200 seeded runs: the smallest, a few where M/N has few digits, odd ones.
SERIES_N = ["1", "2", "3", "7", "10", "99", "1000", "65536", "20011"]
# (seed, N) for single reports: seeds across their range, N from 1 to a run with many threads.
SINGLE = [(0, "1"), (1, "5"), (2, "17"), (3, "160"), (4, "999"), (5, "1000000"),
          (4294967295, "31"), (2024, "123457"), (77, "4000037"), (9, "0"), (9, "x")]
# (seed, arguments) for traces on standard output: 70 checkpoints each with --trace-density 10.
TRACES = [(seed, fmt + ["--trace-density", density, "10000000"])
          for seed in (0, 1, 5, 31337) for fmt in ([], ["--json"]) for density in ("3", "10")]

SECONDS = re.compile(rb'"seconds":[-+.0-9e]+')


def comparable(output):
    # The wall time is the one figure that may differ.
    return SECONDS.sub(b'"seconds":_', output)


def run_both(args):
    """(Linux stdout, Windows stdout) as bytes, both exit codes equal."""
    linux = subprocess.run([LINUX_CLI, *args], capture_output=True, timeout=120)
    code, windows, _ = wine_session.run_captured_bytes(
        ["wine", WINDOWS_CLI, *args], wine_session.wine_environment(PREFIX), timeout=120)
    assert linux.returncode == code, (args, linux.returncode, code)
    return comparable(linux.stdout), comparable(windows)


class SameDigitsUnderWine(unittest.TestCase):
    def assertSameLines(self, args, linux, windows):
        self.assertNotEqual(linux, b"", args)
        a, b = linux.split(b"\n"), windows.split(b"\n")
        differing = [(x, y) for x, y in zip(a, b) if x != y]
        self.assertEqual((len(a), differing[:3]), (len(b), []),
                         f"{args}: {len(differing)} of {len(a)} lines differ")
        self.assertTrue(linux == windows, f"{args}: the bytes differ")

    def test_json_reports_of_series_and_their_summaries(self):
        for n in SERIES_N:
            args = ["--seed", "0", "--repeat", "200", "--threads", "2", "--json", n]
            with self.subTest(n=n):
                self.assertSameLines(args, *run_both(args))

    def test_single_json_reports(self):
        for seed, n in SINGLE:
            args = ["--seed", str(seed), "--threads", "3", "--json", n]
            with self.subTest(seed=seed, n=n):
                self.assertSameLines(args, *run_both(args))

    def test_traces_on_standard_output_as_in_a_file(self):
        for seed, rest in TRACES:
            args = ["--seed", str(seed), "--trace", "-", *rest]
            with self.subTest(args=args):
                self.assertSameLines(args, *run_both(args))

    def test_text_summary_of_a_series(self):
        # Text for people keeps the system's line ends; its figures are the same.
        args = ["--seed", "7", "--repeat", "200", "--stats", "4099"]
        linux, windows = run_both(args)
        strip = lambda text: [l for l in text.decode().splitlines() if not l.startswith("time:")]
        self.assertEqual(strip(linux), strip(windows))


if __name__ == "__main__":
    wine_session.require([LINUX_CLI, WINDOWS_CLI])
    wine_session.keep_wineserver(PREFIX)
    try:
        unittest.main(argv=sys.argv[:1], verbosity=2)
    finally:
        wine_session.stop_wineserver(PREFIX)
