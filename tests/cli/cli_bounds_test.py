#!/usr/bin/env python3
"""mcarea-cli bounded and clean: a plotter that hangs is ended after the limit and reported, a
plotter never outlives mcarea-cli, and a signal during a write leaves neither a temporary file
nor a damaged old one, the process ending by that signal.

usage: cli_bounds_test.py MCAREA_CLI"""
import glob
import json
import os
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
import unittest

CLI = os.path.abspath(sys.argv.pop(1))
STRACE = shutil.which("strace")
# strace needs to trace (a container may forbid ptrace): tried once on a harmless command.
CAN_TRACE = bool(STRACE) and subprocess.run([STRACE, "-o", "/dev/null", "true"],
                                            capture_output=True).returncode == 0


def default_signals():
    for s in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(s, signal.SIG_DFL)


def alive(pid):
    """Whether the process runs (a zombie has ended)."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except FileNotFoundError:
        return False


def wait_for(predicate, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if predicate():
            return True
        time.sleep(0.05)
    return predicate()


class Plotter(unittest.TestCase):
    """A stand-in plotter beside a copy of mcarea-cli: it notes its process id and sleeps."""

    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.cli = os.path.join(self.dir, "mcarea-cli")
        shutil.copy(CLI, self.cli)
        self.pid_file = os.path.join(self.dir, "plotter.pid")

    def tearDown(self):
        shutil.rmtree(self.dir)

    def stand_in(self, body):
        path = os.path.join(self.dir, "mcarea-plot")
        with open(path, "w") as f:
            f.write(f"#!/bin/sh\necho $$ > {self.pid_file}\n{body}\n")
        os.chmod(path, stat.S_IRWXU)

    def plotter_pid(self):
        self.assertTrue(wait_for(lambda: os.path.exists(self.pid_file) and
                                 open(self.pid_file).read().strip(), 10), "no plotter started")
        return int(open(self.pid_file).read())

    def test_a_hanging_plotter_is_ended_after_the_limit(self):
        # It neither reads its input (more than a pipe holds) nor heeds SIGTERM.
        self.stand_in("trap '' TERM\nexec sleep 600")
        env = {**os.environ, "MCAREA_PLOT_SECONDS": "1"}
        for args, json_out in [(["--repeat", "20000", "--plot", "h.svg", "10"], False),
                               (["--json", "--plot", "p.png", "1000"], True)]:
            with self.subTest(args=args):
                os.path.exists(self.pid_file) and os.remove(self.pid_file)
                start = time.monotonic()
                got = subprocess.run([self.cli, "--seed", "1", *args], capture_output=True,
                                     text=True, env=env, cwd=self.dir, timeout=60)
                took = time.monotonic() - start
                target = args[args.index("--plot") + 1]
                line = (f"mcarea-cli: cannot plot {target}: mcarea-plot did not finish within "
                        "1 s and was ended")
                self.assertEqual(got.returncode, 1)
                self.assertEqual(got.stderr.splitlines(), [line])
                self.assertLess(took, 15)
                self.assertFalse(alive(self.plotter_pid()))
                if json_out:
                    report = json.loads(got.stdout)
                    self.assertEqual(report["study_error"],
                                     {"class": "StudyWriteError", "message": line[12:]})

    def test_the_plotter_ends_with_mcarea_cli(self):
        self.stand_in("exec sleep 600")
        cli = subprocess.Popen([self.cli, "--seed", "1", "--plot", "p.svg", "1000"],
                               cwd=self.dir, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
        pid = self.plotter_pid()
        self.assertTrue(alive(pid))
        cli.kill()
        cli.wait(timeout=10)
        self.assertTrue(wait_for(lambda: not alive(pid), 5), "the plotter outlived mcarea-cli")


@unittest.skipUnless(CAN_TRACE, "strace is not installed (scripts/packages-test.txt) or may not "
                     "trace here")
class InterruptedWrite(unittest.TestCase):
    """The write slowed down at its sync (strace delays the call), and a signal sent meanwhile."""

    def test_a_signal_removes_the_temporary_file_and_ends_the_process(self):
        for signum in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=signum.name), tempfile.TemporaryDirectory() as cwd:
                with open(os.path.join(cwd, "p.ppm"), "w") as f:
                    f.write("old")
                tracer = subprocess.Popen(
                    [STRACE, "-f", "-o", "/dev/null", "-e", "trace=fsync",
                     "-e", "inject=fsync:delay_enter=2000000",
                     CLI, "--seed", "1", "--picture", "p.ppm", "1000"],
                    cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                    preexec_fn=default_signals)
                self.assertTrue(wait_for(lambda: glob.glob(os.path.join(cwd, ".p.ppm.*")), 10),
                                "the write did not begin")
                children = glob.glob(f"/proc/{tracer.pid}/task/*/children")
                cli = int(open(children[0]).read().split()[0])
                os.kill(cli, signum)
                tracer.wait(timeout=30)
                self.assertIn(tracer.returncode, (-signum, 128 + signum))
                self.assertEqual(sorted(os.listdir(cwd)), ["p.ppm"])
                with open(os.path.join(cwd, "p.ppm")) as f:
                    self.assertEqual(f.read(), "old")


if __name__ == "__main__":
    unittest.main()
