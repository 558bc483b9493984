#!/usr/bin/env python3
"""mcarea-cli's recorded behaviour: for a table of commands covering every option and every
refusal, the standard output, standard error, exit status and every file written must be what
they were when recorded (tests/cli/cli_golden.json), byte for byte; only the wall times differ.

Each command runs in a folder of its own with a copy of mcarea-cli beside a stand-in plotter,
which keeps its arguments and its standard input as files, so that what the batch front end
hands the plotter is pinned too (the real plots are checked by cli.study).

usage: cli_golden_test.py MCAREA_CLI [--record]"""
import hashlib
import json
import os
import re
import resource
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

CLI = sys.argv.pop(1)
RECORD = "--record" in sys.argv
if RECORD:
    sys.argv.remove("--record")
# A build without Qt has no plotter, and reads the locale through the C library, which knows only
# the locales installed: the cases that depend on either are left out there.
WITHOUT_QT = os.environ.get("MCAREA_WITHOUT_QT") == "1"


def depends_on_qt(args, kind):
    return "--plot" in args or kind.startswith(("env:LC_", "env:LANG"))


GOLDEN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "cli_golden.json")

# Keeps what mcarea-cli gives it; a target whose name holds "fail" fails as a full disk would.
FAKE_PLOTTER = r"""#!/bin/sh
for arg in "$@"; do printf '%s\n' "$arg"; done > plotter-args.txt
cat > plotter-stdin.txt
for target in "$@"; do :; done
case "$target" in
  *fail*) echo "mcarea-plot: cannot write $target: No space left on device" >&2; exit 1 ;;
esac
printf 'plot\n' > "$target"
"""

S = ["--seed"]
# name: (arguments, how it is run). Kinds: "full" (standard output on /dev/full), "closed"
# (standard output closed), "fsize" (file size limit of 1000 bytes), "dir:NAME" (a folder NAME
# exists before the run), "env:NAME=VALUE".
CASES = {
    # plain runs and the texts of N
    "seeded": (["--seed", "1", "--", "1000"], ""),
    "seed_zero": (["--seed", "0", "1"], ""),
    "seed_largest": (["--seed", "4294967295", "77"], ""),
    "leading_blank": (["--seed", "2", " 42"], ""),
    "hexadecimal": (["--seed", "2", "$1F"], ""),
    "negative_zero": (["--seed", "2", "--", "-0"], ""),
    "negative": (["--seed", "2", "--", "-5"], ""),
    "trailing_blank": (["--seed", "2", "42 "], ""),
    "not_a_number": (["abc"], ""),
    "zero": (["--seed", "1", "0"], ""),
    "too_large": (["--seed", "1", "2147483648"], ""),
    "control_in_n": (["a\x01b\u2028"], ""),
    "bad_utf8_in_n": (["--json", b"\xff\xc0x".decode("utf-8", "surrogateescape")], ""),
    "many_threads": (["--seed", "7", "--threads", "4", "--stats", "16777216"], ""),
    # separators
    "separator": (["--seed", "3", "--separator", ",", "1000"], ""),
    "separator_equals": (["--seed", "3", "--separator=\u00b7", "--stats", "1000"], ""),
    "locale_separator": (["--seed", "3", "1000"], "env:LC_ALL=de_DE.UTF-8"),
    # --stats and --json
    "stats": (["--seed", "5", "--stats", "1000000"], ""),
    "stats_negative": (["--seed", "5", "--stats", "--", "-3"], ""),
    "stats_error": (["--seed", "5", "--stats", "0"], ""),
    "json": (["--seed", "5", "--json", "--threads", "3", "1000000"], ""),
    "json_default_threads": (["--seed", "5", "--json", "1000"], ""),
    "json_error": (["--json", "abc"], ""),
    "json_zero": (["--json", "--seed", "9", "0"], ""),
    "json_negative": (["--json", "--seed", "9", "--", "-1"], ""),
    "json_stats": (["--json", "--stats", "--seed", "9", "10"], ""),
    "json_twice": (["--json", "--json", "--seed", "9", "10"], ""),
    "stats_twice": (["--stats", "--seed", "9", "--stats", "10"], ""),
    # pictures
    "picture_png": (["--seed", "1", "--picture", "run.png", "1000"], ""),
    "picture_ppm": (["--seed", "1", "--picture", "run.PPM", "1000"], ""),
    "picture_pbm": (["--seed", "1", "--picture", "run.pbm", "1000"], ""),
    "picture_full_field": (["--seed", "1", "--picture", "full.png", "--threads", "2", "400000"],
                           ""),
    "colour_png": (["--seed", "1", "--picture", "c.png", "--hits-in-colour", "5000"], ""),
    "colour_ppm": (["--seed", "1", "--hits-in-colour", "--picture=c.ppm", "5000"], ""),
    "picture_after_error": (["--picture", "e.pbm", "--json", "abc"], ""),
    "picture_after_zero": (["--seed", "1", "--picture", "z.png", "0"], ""),
    "picture_no_folder": (["--seed", "1", "--picture", "nodir/x.png", "100"], ""),
    "picture_no_folder_json": (["--json", "--seed", "1", "--picture", "nodir/x.png", "100"], ""),
    "picture_onto_folder": (["--seed", "1", "--picture", "d.png", "100"], "dir:d.png"),
    "picture_too_large": (["--seed", "1", "--picture", "big.ppm", "100"], "fsize"),
    "picture_and_error_fail": (["--json", "--picture", "nodir/e.png", "x"], ""),
    "picture_scaled": (["--seed", "1", "--picture", "s.png", "--picture-scale", "3", "1000"], ""),
    "colour_scaled": (["--seed", "1", "--picture", "c.ppm", "--hits-in-colour",
                       "--picture-scale=8", "5000"], ""),
    # traces
    "trace_stdout": (["--seed", "5", "--trace", "-", "100"], ""),
    "trace_stdout_json": (["--seed", "5", "--trace", "-", "--json", "100"], ""),
    "trace_csv": (["--seed", "5", "--trace", "t.csv", "1000"], ""),
    "trace_jsonl_json": (["--seed", "5", "--trace", "t.JSONL", "--json", "1000"], ""),
    "trace_one_point": (["--seed", "5", "--trace", "-", "1"], ""),
    "trace_decade": (["--seed", "5", "--trace", "t.csv", "--stats", "100000"], ""),
    "trace_negative": (["--seed", "5", "--trace", "t.csv", "--", "-4"], ""),
    "trace_after_error": (["--seed", "5", "--trace", "t.csv", "abc"], ""),
    "trace_no_folder": (["--seed", "5", "--trace", "nodir/t.csv", "100"], ""),
    "trace_no_folder_json": (["--seed", "5", "--json", "--trace", "nodir/t.jsonl", "100"], ""),
    "trace_dense": (["--seed", "5", "--trace", "-", "--trace-density", "10", "1000"], ""),
    "trace_coarse_with_plot": (["--seed", "5", "--trace", "t.jsonl", "--trace-density", "3",
                                "--plot", "p.svg", "1000"], ""),
    # the progress bar, asked for in a pipe, and refused
    "progress_forced": (["--seed", "5", "--progress", "--repeat", "3", "1000"], ""),
    "progress_off": (["--seed", "5", "--no-progress", "1000"], ""),
    "trace_and_picture": (["--seed", "6", "--trace", "t.csv", "--picture", "p.pbm", "300"], ""),
    # repeats
    "repeat": (["--seed", "1", "--repeat", "4", "10000"], ""),
    "repeat_stats": (["--seed", "1", "--repeat", "4", "--stats", "10000"], ""),
    "repeat_json": (["--seed", "1", "--repeat", "3", "--json", "--threads", "2", "1000"], ""),
    "repeat_json_stats": (["--seed", "1", "--repeat", "2", "--json", "--stats", "--threads", "1",
                           "1000"], ""),
    "repeat_wraps": (["--seed", "4294967294", "--repeat", "3", "--stats", "100"], ""),
    "repeat_one": (["--seed", "8", "--repeat", "1", "--stats", "100"], ""),
    "repeat_many": (["--seed", "8", "--repeat", "300", "--threads", "3", "--stats", "1000"], ""),
    "repeat_large_runs": (["--seed", "8", "--repeat", "2", "--threads", "4", "5000000"], ""),
    "repeat_separator": (["--seed", "8", "--repeat", "2", "--separator", ",", "100"], ""),
    "repeat_error": (["--seed", "1", "--repeat", "3", "--json", "0"], ""),
    "repeat_error_text": (["--seed", "1", "--repeat", "3", "zz"], ""),
    "repeat_negative_stats": (["--seed", "1", "--repeat", "2", "--stats", "--", "-3"], ""),
    "repeat_negative_json": (["--seed", "1", "--repeat", "2", "--json", "--threads", "1", "--",
                              "-3"], ""),
    # plots, through the stand-in plotter
    "plot": (["--seed", "5", "--plot", "p.svg", "1000"], ""),
    "plot_json": (["--seed", "5", "--plot", "p.PNG", "--json", "--threads", "1", "20"], ""),
    "plot_and_trace": (["--seed", "5", "--plot", "p.svg", "--trace", "t.csv", "30"], ""),
    "plot_repeat": (["--seed", "1", "--repeat", "5", "--plot", "h.png", "100"], ""),
    "plot_fails": (["--seed", "1", "--plot", "fail.svg", "100"], ""),
    "plot_fails_json": (["--seed", "1", "--json", "--threads", "1", "--plot", "fail.svg", "100"],
                        ""),
    "plot_repeat_fails": (["--seed", "1", "--repeat", "2", "--plot", "fail.png", "100"], ""),
    "plot_no_points": (["--seed", "1", "--plot", "p.svg", "--", "-1"], ""),
    "plot_repeat_no_points": (["--seed", "1", "--repeat", "2", "--plot", "h.svg", "--", "-1"],
                              ""),
    "plot_after_error": (["--seed", "1", "--plot", "p.svg", "0"], ""),
    # lost output
    "full_output": (["--seed", "1", "1000"], "full"),
    "full_output_json": (["--json", "abc"], "full"),
    "closed_output": (["--seed", "1", "--stats", "1000"], "closed"),
    "closed_output_repeat": (["--seed", "1", "--repeat", "3", "1000"], "closed"),
    # help and version
    "help": (["--help"], ""),
    "help_short": (["-h"], ""),
    "help_wins": (["--bogus", "--seed", "x", "-h"], ""),
    "help_as_value": (["--picture", "--help", "1"], ""),
    "help_after_end": (["--", "--help"], ""),
    "version": (["--version"], ""),
    "version_short": (["-V", "1"], ""),
    # the command line refused
    "no_arguments": ([], ""),
    "two_n": (["1", "2"], ""),
    "unknown_long": (["--bogus", "1"], ""),
    "unknown_short": (["-x", "1"], ""),
    "negative_without_end": (["-5"], ""),
    "negative_hex_without_end": (["-$5"], ""),
    "needs_value": (["1", "--seed"], ""),
    "seed_leading_zero": (["--seed", "007", "1"], ""),
    "seed_signed": (["--seed=+1", "1"], ""),
    "seed_empty": (["--seed=", "1"], ""),
    "seed_out_of_range": (["--seed", "4294967296", "1"], ""),
    "seed_huge": (["--seed", "99999999999999999999999", "1"], ""),
    "seed_twice": (["--seed", "1", "--seed", "2", "3"], ""),
    "threads_zero": (["--threads", "0", "1"], ""),
    "threads_too_many": (["--threads", "257", "1"], ""),
    "separator_two": (["--separator", "ab", "1"], ""),
    "separator_empty": (["--separator", "", "1"], ""),
    "separator_control": (["--separator", "\t", "1"], ""),
    "separator_bad_utf8": (["--separator", b"\xe2\x82".decode("utf-8", "surrogateescape"), "1"],
                           ""),
    "picture_kind": (["--picture", "x.gif", "1"], ""),
    "picture_no_name": (["--picture", "nodot", "1"], ""),
    "trace_kind": (["--trace", "x.txt", "1"], ""),
    "plot_kind": (["--plot", "x.pdf", "1"], ""),
    "plot_only_extension": (["--plot", ".svg", "1"], ""),
    "repeat_zero": (["--repeat", "0", "1"], ""),
    "repeat_too_many": (["--repeat", "1000001", "1"], ""),
    "flag_with_value": (["--stats=1", "1"], ""),
    "colour_without_picture": (["--hits-in-colour", "1"], ""),
    "colour_pbm": (["--hits-in-colour", "--picture", "a.pbm", "1"], ""),
    "repeat_with_picture": (["--repeat", "2", "--picture", "a.png", "1"], ""),
    "repeat_with_trace": (["--repeat", "2", "--trace", "t.csv", "1"], ""),
    "trace_stdout_with_stats": (["--trace", "-", "--stats", "1"], ""),
    "usage_before_n": (["--threads", "x"], ""),
    "scale_without_picture": (["--picture-scale", "2", "1"], ""),
    "scale_too_large": (["--picture", "a.png", "--picture-scale", "9", "1"], ""),
    "density_without_trace": (["--trace-density", "10", "1"], ""),
    "density_other": (["--trace", "t.csv", "--trace-density", "5", "1"], ""),
    "progress_both": (["--progress", "--no-progress", "1"], ""),
}


def normalized(text, args):
    text = re.sub(r'"seconds":[0-9.e+-]+', '"seconds":T', text)
    text = re.sub(r"time: [0-9][^ \n]* s", "time: T s", text)  # with any decimal separator
    if "--threads" not in " ".join(args):
        text = re.sub(r'"threads":[0-9]+', '"threads":K', text)
    # The progress bar's figures depend on the moment it is drawn; it is drawn, then cleared.
    text = re.sub(r"(\rmcarea-cli: [^\r]*[^ \r][^\r]*)+", "\rBAR", text)
    text = re.sub(r"\r +\r", "\rCLEARED\r", text)
    return text


def file_entry(data):
    """Text as it is; anything else as its digest and size."""
    try:
        text = data.decode("utf-8")
        if "\0" not in text:
            return text
    except UnicodeDecodeError:
        pass
    return {"sha256": hashlib.sha256(data).hexdigest(), "size": len(data)}


def run_case(args, kind, bin_dir):
    with tempfile.TemporaryDirectory() as cwd:
        if kind.startswith("dir:"):
            os.mkdir(os.path.join(cwd, kind[4:]))
        env = {**os.environ, "LC_ALL": "C.UTF-8"}
        env.pop("LANG", None)
        if kind.startswith("env:"):
            name, value = kind[4:].split("=", 1)
            env[name] = value
        stdout, preexec = subprocess.PIPE, None
        full = open("/dev/full", "wb") if kind == "full" else None
        if full:
            stdout = full
        if kind == "closed":
            preexec = lambda: os.close(1)  # noqa: E731
        if kind == "fsize":
            preexec = lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (1000, 1000))  # noqa
        argv = [os.path.join(bin_dir, "mcarea-cli"), *args]
        got = subprocess.run([os.fsencode(a) for a in argv], stdout=stdout,
                             stderr=subprocess.PIPE, cwd=cwd, env=env, timeout=120,
                             preexec_fn=preexec)
        if full:
            full.close()
        files = {}
        for folder, dirs, names in os.walk(cwd):
            dirs.sort()
            for name in sorted(names):
                path = os.path.join(folder, name)
                with open(path, "rb") as f:
                    files[os.path.relpath(path, cwd)] = file_entry(f.read())
        shown = [os.fsencode(a).decode("utf-8", "backslashreplace") for a in args]
        return {
            "args": shown,
            "status": got.returncode,
            "stdout": normalized((got.stdout or b"").decode("utf-8", "backslashreplace"), shown),
            "stderr": normalized(got.stderr.decode("utf-8", "backslashreplace"), shown),
            "files": files,
        }


class Recorded(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.bin_dir = tempfile.mkdtemp()
        shutil.copy(CLI, os.path.join(cls.bin_dir, "mcarea-cli"))
        plotter = os.path.join(cls.bin_dir, "mcarea-plot")
        with open(plotter, "w") as f:
            f.write(FAKE_PLOTTER)
        os.chmod(plotter, stat.S_IRWXU)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.bin_dir)

    def test_every_command_gives_what_it_gave_when_recorded(self):
        got = {name: run_case(args, kind, self.bin_dir) for name, (args, kind) in CASES.items()}
        if RECORD:
            with open(GOLDEN, "w", encoding="utf-8") as f:
                json.dump(got, f, indent=1, ensure_ascii=False, sort_keys=True)
                f.write("\n")
            return
        with open(GOLDEN, encoding="utf-8") as f:
            recorded = json.load(f)
        self.assertEqual(sorted(recorded), sorted(got), "the table and the recording differ")
        for name in CASES:
            if WITHOUT_QT and depends_on_qt(*CASES[name]):
                continue
            with self.subTest(case=name):
                self.assertEqual(got[name], recorded[name])


if __name__ == "__main__":
    unittest.main()
