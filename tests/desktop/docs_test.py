#!/usr/bin/env python3
"""The README and the manual page say what mcarea-cli --help says and does: the same usage line,
the same options and JSON keys, and examples whose output is what the program prints.

usage: docs_test.py MCAREA_CLI SOURCE_DIR"""
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import unittest

CLI, SOURCE = sys.argv.pop(1), sys.argv.pop(1)
VARYING = {"seconds", "threads"}  # differ from run to run and machine to machine


def read(path):
    with open(os.path.join(SOURCE, path), encoding="utf-8") as f:
        return f.read()


def run(args, cwd):
    return subprocess.run([CLI, *args], capture_output=True, text=True, cwd=cwd, timeout=60)


def help_text():
    return subprocess.run([CLI, "--help"], capture_output=True, text=True).stdout


def options(text):
    return set(re.findall(r"(?<![\w-])--[a-z][a-z-]*", text))


def man_source():
    # The manual's source with its escapes undone, enough to compare words.
    text = read("docs/man/mcarea-cli.1")
    return text.replace("\\-", "-").replace("\\(aq", "'").replace("\\[aq]", "'")


def examples(lines):
    """(command, expected output lines) for each '$ mcarea-cli ...' line of a block."""
    found = []
    for i, line in enumerate(lines):
        stripped = line.strip()
        if not stripped.startswith("$ mcarea-cli"):
            continue
        output = []
        for following in lines[i + 1:]:
            if following.strip() == "...":  # the output goes on: only its start is shown
                output.append("...")
                break
            if not following.strip() or following.strip()[0] in "$.":
                break
            output.append(following.strip())
        found.append((stripped[2:], output))
    return found


def same_output(test, command, expected, got):
    if expected and expected[0].startswith("{"):
        want = json.loads("".join(expected))
        have = json.loads(got.stdout)
        for key in VARYING:
            want.pop(key), have.pop(key)
        test.assertEqual(have, want, command)
        return
    lines = got.stdout.splitlines()
    if expected and expected[-1] == "...":
        expected = expected[:-1]
        lines = lines[:len(expected)]
    test.assertEqual(len(lines), len(expected), command)
    for have, want in zip(lines, expected):
        if want.startswith("time: "):
            test.assertRegex(have, r"^time: [0-9.e-]+ s$")
        else:
            test.assertEqual(have, want, command)


class Documents(unittest.TestCase):
    def setUp(self):
        self.help = help_text()
        self.usage = self.help.splitlines()[0].removeprefix("usage: ")
        self.readme = read("README.md")
        self.man = man_source()

    def test_the_two_commands_stay_first(self):
        first = self.readme.split("\n## ")[0]
        commands = [l.strip() for l in first.splitlines() if l.startswith("    ")]
        self.assertEqual(commands[:2], ["scripts/start", "scripts/test"])

    def test_usage_and_options_agree(self):
        self.assertIn("    " + self.usage + "\n", self.readme)
        self.assertEqual(options(self.help), options(self.readme.split("## The batch front end")[1]
                                                     .split("\n## ")[0]))
        self.assertEqual(options(self.help), options(self.man))

    def test_the_manual_synopsis_is_the_usage(self):
        if shutil.which("man") is None:
            self.skipTest("man is missing (Debian package man-db)")
        env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="300")
        page = subprocess.run(["man", "-l", os.path.join(SOURCE, "docs/man/mcarea-cli.1")],
                              capture_output=True, text=True, env=env).stdout
        synopsis = page.split("SYNOPSIS")[1].split("DESCRIPTION")[0]
        self.assertIn(self.usage, [l.strip() for l in synopsis.splitlines()])

    def test_json_keys_are_documented(self):
        with tempfile.TemporaryDirectory() as cwd:
            keys = list(json.loads(run(["--json", "--seed", "1", "1"], cwd).stdout))
        for key in keys:
            self.assertRegex(self.help, rf"\b{key}\b")
            self.assertIn(f"`{key}`", self.readme)
            self.assertIn(f".B {key}\n", self.man)

    def test_examples_print_what_they_show(self):
        blocks = [("README.md", self.readme.splitlines()),
                  ("mcarea-cli.1", self.man.splitlines())]
        count = 0
        for name, lines in blocks:
            for command, expected in examples(lines):
                args = shlex.split(command)[1:]
                with tempfile.TemporaryDirectory() as cwd:
                    got = run(args, cwd)
                    self.assertIn(got.returncode, (0, 1), f"{name}: {command}")
                    same_output(self, f"{name}: {command}", expected, got)
                    for i, arg in enumerate(args):
                        if arg in ("--picture", "--plot", "--trace") and args[i + 1] != "-":
                            self.assertTrue(os.path.getsize(os.path.join(cwd, args[i + 1])) > 0)
                        # A picture the README shows from docs/ is the one its command writes.
                        if arg == "--picture" and os.path.isfile(shown := os.path.join(
                                SOURCE, "docs", args[i + 1])):
                            with open(shown, "rb") as a, \
                                    open(os.path.join(cwd, args[i + 1]), "rb") as b:
                                self.assertTrue(a.read() == b.read(),
                                                f"docs/{args[i + 1]} is not what {command} writes")
                count += 1
        self.assertGreaterEqual(count, 5, "the documents lost their examples")


if __name__ == "__main__":
    unittest.main()
