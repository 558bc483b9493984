#!/usr/bin/env python3
"""mcarea-cli's progress bar: on a terminal (a pseudo-terminal here) for long work, redrawn at
most ten times a second and cleared at the end; never in a pipe; --progress and --no-progress
force it either way; standard output is the same in every case.

usage: cli_progress_test.py MCAREA_CLI"""
import fcntl
import math
import os
import re
import struct
import subprocess
import sys
import termios
import threading
import time
import unittest

CLI = sys.argv.pop(1)
SHORT = ["--seed", "3", "--repeat", "5", "1000"]
BAR = re.compile(r"\rmcarea-cli: (\[[#.]+\] )?\s*\d+%  \d+ of \d+ (runs|points)")


class OnATerminal:
    """The program with standard error on a pseudo-terminal of 80 columns; standard output
    goes to a pipe. Gives what the terminal received once the program has ended."""

    def __init__(self, args):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
        self.start = time.monotonic()
        self.process = subprocess.Popen([CLI, *args], stdout=subprocess.PIPE, stderr=slave)
        os.close(slave)
        self.received = b""
        self.reader = threading.Thread(target=self._read)
        self.reader.start()

    def _read(self):
        while True:
            try:
                data = os.read(self.master, 4096)
            except OSError:  # the other side closed
                break
            if not data:
                break
            self.received += data

    def finish(self):
        stdout, _ = self.process.communicate(timeout=300)
        seconds = time.monotonic() - self.start
        self.reader.join(timeout=10)
        os.close(self.master)
        return self.process.returncode, stdout, self.received.decode(), seconds


def long_work():
    """Runs of 10^9 points on one thread that take about three and a half seconds here, so
    that the bar is due on any machine: as many as a first run's time asks for."""
    start = time.monotonic()
    subprocess.run([CLI, "--threads", "1", "--seed", "3", "1000000000"], capture_output=True,
                   check=True, timeout=120)
    runs = max(2, min(50, math.ceil(3.5 / (time.monotonic() - start))))
    return ["--threads", "1", "--seed", "3", "--repeat", str(runs), "1000000000"]


class ProgressBar(unittest.TestCase):
    def test_long_work_shows_it_on_a_terminal_only(self):
        LONG = long_work()
        # All at once, each on one thread: the bar by itself, --no-progress, and a pipe.
        shown = OnATerminal(LONG)
        silenced = OnATerminal(["--no-progress", *LONG])
        piped = subprocess.Popen([CLI, *LONG], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        status, stdout, terminal, seconds = shown.finish()
        piped_out, piped_err = piped.communicate(timeout=300)
        self.assertEqual((piped.returncode, piped_err), (0, b""))
        self.assertEqual((status, stdout), (0, piped_out), "the bar changed the output")
        self.assertEqual(silenced.finish()[:3], (0, piped_out, ""))

        self.assertTrue(terminal.startswith("\rmcarea-cli: ["), terminal[:100])
        draws = terminal.split("\r")[1:-1]
        self.assertGreaterEqual(len(draws), 2, terminal)
        self.assertLessEqual(len(draws), 10 * seconds + 2, "redrawn more than ten times a second")
        for draw in draws[:-1]:
            self.assertRegex("\r" + draw, BAR)
            self.assertIn(f" of {LONG[5]} runs", draw)
            self.assertLess(len(draw), 80)
            self.assertNotIn("\n", draw)
        # Cleared: the last draw is blanks as wide as the widest line, and the cursor back home.
        self.assertEqual(draws[-1], " " * max(len(d) for d in draws[:-1]))
        self.assertTrue(terminal.endswith("\r"))

    def test_forced_either_way(self):
        plain = subprocess.run([CLI, *SHORT], capture_output=True, timeout=60)
        self.assertEqual((plain.returncode, plain.stderr), (0, b""))
        # --progress draws even in a pipe and for work of a moment, then clears.
        forced = subprocess.run([CLI, "--progress", *SHORT], capture_output=True, timeout=60)
        self.assertEqual((forced.returncode, forced.stdout), (0, plain.stdout))
        err = forced.stderr.decode()
        self.assertRegex(err, BAR)
        self.assertTrue(err.endswith("\r") and err.split("\r")[-2].strip() == "", repr(err))
        # Short work on a terminal shows nothing, unless forced.
        for args, wanted in [(SHORT, False), (["--progress", *SHORT], True)]:
            status, stdout, terminal, _ = OnATerminal(args).finish()
            self.assertEqual((status, stdout), (0, plain.stdout))
            self.assertEqual(bool(BAR.search(terminal)), wanted, (args, terminal))


if __name__ == "__main__":
    unittest.main()
