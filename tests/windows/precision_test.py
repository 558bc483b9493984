"""The text of S on Windows threads that start at 53-bit x87 precision, as Windows starts every
new thread: under Wine, the check program computes the text of every S = 2M/N with M <= N <= 160
on its main thread and on four others, each set to 53 bits first. Every thread must give what
the Linux build gives, and the same steps left at 53 bits must give other texts for some, or the
check would prove nothing.

usage: precision_test.py PRECISION_CHECK_EXE SHOW_S WINEPREFIX"""

import subprocess
import sys
import unittest

import wine_session

CHECK_EXE, SHOW_S, PREFIX = sys.argv[1:4]


class StartingPrecision(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.code, lines, cls.stderr = wine_session.run_check(CHECK_EXE, PREFIX)
        cls.texts = [line for line in lines if line[0].isdigit()]
        cls.summary = dict(line.rsplit(" ", 1) for line in lines if not line[0].isdigit())

    def test_the_threads_give_the_linux_texts(self):
        self.assertEqual(self.code, 0, self.stderr)
        pairs = "".join(" ".join(line.split(" ", 2)[:2]) + "\n" for line in self.texts)
        linux = subprocess.run([SHOW_S, "."], input=pairs, capture_output=True, text=True,
                               check=True).stdout.splitlines()
        windows = [line.split(" ", 2)[2] for line in self.texts]
        self.assertEqual(len(windows), 161 * 162 // 2 - 1)
        differing = [(p, w, l) for p, w, l in zip(pairs.splitlines(), windows, linux) if w != l]
        self.assertEqual(differing[:5], [], "%d texts differ from Linux" % len(differing))
        for thread in range(1, 5):
            self.assertEqual(self.summary.get("thread %d differs" % thread), "0")

    def test_at_53_bits_the_steps_would_show_other_texts(self):
        self.assertGreater(int(self.summary.get("unguarded differs", "0")), 0)


if __name__ == "__main__":
    wine_session.require([CHECK_EXE])
    try:
        unittest.main(argv=sys.argv[:1])
    finally:
        wine_session.stop_wineserver(PREFIX)
