#!/usr/bin/env python3
"""mcarea-cli as a whole process, as Unix tools behave: output that is lost is never reported as
success, every line on standard error is the program's own, and limits on memory and stack end
in a message, not in an abort.

usage: cli_process_test.py MCAREA_CLI"""
import os
import resource
import signal
import subprocess
import sys
import unittest

CLI = sys.argv.pop(1)
GOOD_RUNS = [["--seed", "1", "1000"], ["--seed", "5", "--stats", "1000000"],
             ["--json", "--seed", "1", "1000"], ["--json", "abc"], ["--help"], ["--version"]]


def run(args, stdout=subprocess.PIPE, preexec=None):
    return subprocess.run([CLI, *args], stdout=stdout, stderr=subprocess.PIPE, timeout=120,
                          preexec_fn=preexec)


def limit(kind, value):
    return lambda: resource.setrlimit(kind, (value, value))


class LostOutput(unittest.TestCase):
    def assert_write_error(self, got, reason):
        self.assertEqual(got.returncode, 1)
        self.assertEqual(got.stderr.decode().splitlines()[-1], "mcarea-cli: write error: " + reason)

    def test_a_full_device_is_a_write_error(self):
        with open("/dev/full", "wb") as full:
            for args in GOOD_RUNS:
                with self.subTest(args=args):
                    self.assert_write_error(run(args, stdout=full), "No space left on device")

    def test_a_closed_standard_output_is_a_write_error(self):
        for args in GOOD_RUNS:
            with self.subTest(args=args):
                self.assert_write_error(run(args, preexec=lambda: os.close(1)),
                                        "Bad file descriptor")

    def test_the_file_size_limit_is_a_write_error(self):
        path = os.path.join(os.environ.get("TMPDIR", "/tmp"), f"mcarea-cli-fsize-{os.getpid()}")
        try:
            with open(path, "wb") as out:
                got = run(["--help"], stdout=out, preexec=limit(resource.RLIMIT_FSIZE, 100))
            self.assert_write_error(got, "File too large")
        finally:
            os.remove(path)

    # A reader that has gone ends the program by SIGPIPE, silently, as it ends the standard
    # tools; where the signal is ignored, the write fails and is reported.
    def test_a_pipe_without_reader_ends_by_sigpipe_or_is_a_write_error(self):
        for ignored in (False, True):
            reader, writer = os.pipe()
            os.close(reader)
            try:
                got = run(["--seed", "1", "1000"], stdout=writer,
                          preexec=(lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN))
                          if ignored else None)
            finally:
                os.close(writer)
            with self.subTest(ignored=ignored):
                if ignored:
                    self.assert_write_error(got, "Broken pipe")
                else:
                    self.assertEqual((got.returncode, got.stderr), (-signal.SIGPIPE, b""))

    def test_output_that_arrives_exits_zero(self):
        for args in GOOD_RUNS[:3] + GOOD_RUNS[4:]:
            got = run(args)
            self.assertEqual((got.returncode, got.stderr), (0, b""), args)
            self.assertTrue(got.stdout.endswith(b"\n"))


class MessageForms(unittest.TestCase):
    def test_every_line_on_standard_error_is_the_programs(self):
        cases = [(["--seed", "9", "0"], 1), (["abc"], 1), (["--seed", "x", "1"], 2),
                 (["-5"], 2), ([], 2), (["--picture", "/nonexistent/p.png", "abc"], 1),
                 (["--seed", "1", "--plot", "/nonexistent/p.svg", "1000"], 1)]
        for args, code in cases:
            got = run(args)
            self.assertEqual(got.returncode, code, args)
            lines = got.stderr.decode().splitlines()
            self.assertTrue(lines, args)
            for line in lines:
                self.assertTrue(line.startswith("mcarea-cli: "), (args, line))
            if code == 2:
                self.assertTrue(lines[-1].startswith("mcarea-cli: usage: mcarea-cli "))
                self.assertEqual(got.stdout, b"")

    def test_control_characters_in_n_reach_the_terminal_escaped(self):
        got = run(["\x1b]0;x\x07\n\u009b"])
        self.assertEqual(got.stderr.decode(),
                         'mcarea-cli: "\\u001b]0;x\\u0007\\n\\u009b" is an invalid integer.\n')
        self.assertFalse(any(b < 0x20 for b in got.stderr[:-1]))

    def test_version_and_short_help(self):
        self.assertEqual(run(["-V"]).stdout, b"mcarea-cli (mcarea) 1.0.0\n")
        self.assertEqual(run(["-h", "--bogus"]).stdout, run(["--help"]).stdout)


@unittest.skipIf(os.environ.get("MCAREA_SANITIZED"), "a sanitized build needs more of both")
class Limits(unittest.TestCase):
    def test_a_small_stack_is_enough(self):
        for threads in ("1", "4"):
            got = run(["--seed", "1", "--threads", threads, "30000000"],
                      preexec=limit(resource.RLIMIT_STACK, 128 * 1024))
            self.assertEqual((got.returncode, got.stdout), (0, b"0.999873\n"), threads)

    def test_short_memory_ends_in_a_message(self):
        # From too little to load the program at all to enough for the run: in between, the
        # run either finishes with fewer threads or says it is out of memory, and never aborts.
        for args in (["--seed", "1", "--threads", "256", "10000000"],
                     ["--seed", "1", "--threads", "256", "--repeat", "20", "1000000"]):
            want = run(args).stdout
            outcomes = set()
            for step in range(30 * 4, 100 * 4):
                got = run(args, preexec=limit(resource.RLIMIT_AS, step << 18))
                # The dynamic loader gave up before the program ran, or a library it loaded
                # (the OpenMP runtime under QtCore's hashing library) failed in its own start-up.
                if got.returncode == 127 or got.stderr.startswith(b"\nlibgomp: "):
                    outcomes.add("not loaded")
                elif got.returncode == 1:
                    self.assertEqual(got.stderr, b"mcarea-cli: out of memory\n", (args, step))
                    outcomes.add("out of memory")
                else:
                    self.assertEqual((got.returncode, got.stdout), (0, want),
                                     (args, step, got.stderr))
                    outcomes.add("done")
            self.assertIn("done", outcomes)
            print(args, "under memory limits:", sorted(outcomes), file=sys.stderr)

if __name__ == "__main__":
    unittest.main()
