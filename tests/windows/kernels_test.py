"""The Windows build's sampling kernels under Wine: each kernel this processor can run must be
chosen as available at run time and give exactly the plain loop's runs (the check program
compares every effect of each run, entered from every stack alignment), and a run must choose
the fastest of them.

usage: kernels_test.py KERNEL_CHECK_EXE WINEPREFIX"""

import sys
import unittest

import wine_session

CHECK_EXE, PREFIX = sys.argv[1:3]


def processor_flags():
    with open("/proc/cpuinfo", encoding="ascii", errors="replace") as f:
        for line in f:
            if line.startswith("flags"):
                return set(line.split(":", 1)[1].split())
    return set()


class KernelsUnderWine(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.code, lines, cls.stderr = wine_session.run_check(CHECK_EXE, PREFIX)
        cls.lines = dict(line.split(" ", 1) for line in lines if line)

    def test_every_kernel_the_processor_runs_equals_the_plain_loop(self):
        flags = processor_flags()
        expected = {"portable": True, "avx2": "avx2" in flags, "avx512": "avx512f" in flags}
        for kernel, runnable in expected.items():
            with self.subTest(kernel=kernel):
                result = self.lines.get(kernel, "missing (the check ended early)")
                if runnable:
                    self.assertRegex(result, r"^ok \d+$")
                else:
                    self.assertEqual(result, "unsupported")
        self.assertEqual(self.code, 0, self.stderr)

    def test_a_run_chooses_the_fastest(self):
        flags = processor_flags()
        fastest = "avx512" if "avx512f" in flags else "avx2" if "avx2" in flags else "portable"
        self.assertEqual(self.lines.get("auto"), fastest)


if __name__ == "__main__":
    wine_session.require([CHECK_EXE])
    try:
        unittest.main(argv=sys.argv[:1])
    finally:
        # The next test of the prefix starts a server of its own.
        wine_session.stop_wineserver(PREFIX)
