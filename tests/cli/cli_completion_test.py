#!/usr/bin/env python3
"""The bash completions of mcarea-cli and mcarea-plot: options not yet given, files by their
extension, nothing after "--" but files.

usage: cli_completion_test.py CLI_COMPLETION PLOT_COMPLETION. Exit 77: bash-completion is missing
(skipped)."""
import os
import subprocess
import sys
import tempfile
import unittest

COMPLETION = {"mcarea-cli": os.path.abspath(sys.argv.pop(1)),
              "mcarea-plot": os.path.abspath(sys.argv.pop(1))}
BASH_COMPLETION = "/usr/share/bash-completion/bash_completion"

# Completes one command line as bash would on Tab at its end and prints the candidates.
HARNESS = r"""
line=$3
source "$1"
source "$2"
COMP_LINE=$line
COMP_POINT=${#COMP_LINE}
read -ra COMP_WORDS <<<"$COMP_LINE"
[[ $COMP_LINE == *" " ]] && COMP_WORDS+=("")
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
COMPREPLY=()
"$4" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
printf '%s\n' "${COMPREPLY[@]}"
"""


def complete(line, cwd):
    program = line.split()[0]
    function = "_" + program.replace("-", "_")
    got = subprocess.run(["bash", "-c", HARNESS, "harness", BASH_COMPLETION, COMPLETION[program],
                          line, function],
                         capture_output=True, text=True, cwd=cwd, timeout=30, check=True)
    return sorted(filter(None, got.stdout.splitlines()))


class Completion(unittest.TestCase):
    def test_candidates(self):
        every = sorted(["--seed", "--separator", "--picture", "--hits-in-colour",
                        "--picture-scale", "--threads", "--stats", "--json", "--trace",
                        "--trace-density", "--repeat", "--plot", "--progress", "--no-progress",
                        "--help", "--version", "--"])
        with tempfile.TemporaryDirectory() as cwd:
            for name in ("run.png", "run.PPM", "run.pbm", "notes.txt", "t.csv", "t.JSONL",
                         "plot.svg"):
                open(os.path.join(cwd, name), "w").close()
            os.mkdir(os.path.join(cwd, "pictures"))
            cases = [
                ("mcarea-cli -", every),
                ("mcarea-cli --s", ["--seed", "--separator", "--stats"]),
                ("mcarea-cli --picture p.png --h", ["--help", "--hits-in-colour"]),
                ("mcarea-cli --seed 1 --stats --s", ["--separator"]),
                ("mcarea-cli --seed=5 --se", ["--separator"]),
                ("mcarea-cli --picture ", ["pictures", "run.PPM", "run.pbm", "run.png"]),
                ("mcarea-cli --threads 2", ["2", "256"]),
                ("mcarea-cli --trace ", ["-", "pictures", "t.JSONL", "t.csv"]),
                ("mcarea-cli --plot ", ["pictures", "plot.svg", "run.png"]),
                ("mcarea-cli --repeat 1", ["10", "100", "1000", "10000"]),
                ("mcarea-cli --picture p.png --p", ["--picture-scale", "--plot", "--progress"]),
                ("mcarea-cli --picture-scale ", [str(k) for k in range(1, 9)]),
                ("mcarea-cli --trace t.csv --trace-density ", ["10", "3"]),
                ("mcarea-cli --seed ", []),
                ("mcarea-cli -- --", []),
            ]
            for line, want in cases:
                self.assertEqual(complete(line, cwd), want, line)

    def test_candidates_of_the_plotter(self):
        every = sorted(["--histogram", "--title", "--size", "--scale", "--points", "--help",
                        "--version", "--"])
        with tempfile.TemporaryDirectory() as cwd:
            for name in ("t.csv", "t.JSONL", "runs.txt", "plot.svg", "slide.PNG", "notes.md"):
                open(os.path.join(cwd, name), "w").close()
            os.mkdir(os.path.join(cwd, "plots"))
            inputs = ["-", "plots", "runs.txt", "t.JSONL", "t.csv"]
            outputs = ["plot.svg", "plots", "slide.PNG"]
            cases = [
                ("mcarea-plot -", every),
                ("mcarea-plot --histogram --title x --s", ["--scale", "--size"]),
                ("mcarea-plot --size ", ["1024x768", "1280x720", "1920x1080", "640x480",
                                         "800x600", "960x540"]),
                ("mcarea-plot --scale ", [str(k) for k in range(1, 9)]),
                ("mcarea-plot --title ", []),
                ("mcarea-plot ", inputs),
                ("mcarea-plot --title t.csv ", inputs),
                ("mcarea-plot t.csv ", outputs),
                ("mcarea-plot --histogram - ", outputs),
                ("mcarea-plot t.csv plot.svg ", []),
                ("mcarea-plot -- --", []),
            ]
            for line, want in cases:
                self.assertEqual(complete(line, cwd), want, line)


if __name__ == "__main__":
    if not os.path.isfile(BASH_COMPLETION):
        print("SKIPPED: bash-completion is not installed (Debian package bash-completion)")
        sys.exit(77)
    unittest.main()
