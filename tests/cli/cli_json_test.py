#!/usr/bin/env python3
"""mcarea-cli --json: one valid JSON object on standard output for every run, whatever bytes N
holds, with the same S, seed and exit status as the plain output."""
import json
import os
import random
import re
import subprocess
import sys
import unittest

import jsonschema  # Debian package python3-jsonschema

CLI, SCHEMA = sys.argv.pop(1), sys.argv.pop(1)
# A build without Qt has no plotter and reads the locale through the C library alone.
WITHOUT_QT = os.environ.get("MCAREA_WITHOUT_QT") == "1"
KEYS = ["format", "N", "N_value", "M", "S", "S_value", "seed", "standard_error", "ci95_low",
        "ci95_high", "deviation", "cells_hit", "seconds", "threads", "error", "picture_error",
        "study_error"]


def reject_constant(name):
    raise ValueError("not JSON: " + name)


def unique_keys(pairs):
    keys = [k for k, _ in pairs]
    assert len(set(keys)) == len(keys), keys
    return dict(pairs)


with open(SCHEMA, encoding="utf-8") as f:
    VALIDATOR = jsonschema.Draft202012Validator(json.load(f))


def run(*args):
    return subprocess.run([CLI, *args], capture_output=True, timeout=60)


def parse(stdout):
    """Strict: the bytes must be UTF-8, exactly one object on one line, no NaN or Infinity."""
    text = stdout.decode("utf-8")  # raises on invalid UTF-8
    lines = text.split("\n")
    assert len(lines) == 2 and lines[1] == "", repr(text)
    report = json.loads(lines[0], object_pairs_hook=unique_keys, parse_constant=reject_constant)
    assert list(report) == KEYS, report
    VALIDATOR.validate(report)
    return report


class JsonOutput(unittest.TestCase):
    def test_seeded_runs_agree_with_the_plain_output(self):
        for seed, n in [("1", "1000"), ("5", "1000000"), ("4294967295", "$1F"), ("0", " 7")]:
            plain = run("--seed", seed, "--stats", "--", n)
            got = run("--json", "--seed", seed, "--", n)
            self.assertEqual(got.returncode, 0, got.stderr)
            report = parse(got.stdout)
            lines = plain.stdout.decode().splitlines()
            self.assertEqual(report["S"], lines[0])
            self.assertEqual(report["N"], n)
            self.assertEqual(report["N_value"], int(lines[1].split(": ")[1]))
            self.assertEqual(report["M"], int(lines[2].split(": ")[1]))
            self.assertEqual(report["seed"], int(seed))
            self.assertAlmostEqual(report["S_value"], 2 * report["M"] / report["N_value"],
                                   places=15)
            self.assertAlmostEqual(report["standard_error"],
                                   float(lines[4].split(": ")[1]), delta=1e-6)
            self.assertIsNone(report["error"])
            self.assertIsInstance(report["seconds"], float)
            self.assertGreaterEqual(report["threads"], 1)

    def test_the_schema_names_every_key_and_the_format(self):
        self.assertEqual(VALIDATOR.schema["$defs"]["run"]["required"], KEYS)
        self.assertEqual(parse(run("--json", "1").stdout)["format"], 2)
        with self.assertRaises(jsonschema.ValidationError):
            VALIDATOR.validate({**parse(run("--json", "1").stdout), "extra": 1})

    def test_a_seeded_run_differs_only_in_seconds_and_threads(self):
        reports = [parse(run("--json", "--seed", "77", "--threads", k, "30000000").stdout)
                   for k in ("1", "7", "1")]
        for report in reports:
            report.pop("seconds"), report.pop("threads")
        self.assertEqual(reports[0], reports[1])
        self.assertEqual(reports[0], reports[2])

    def test_unseeded_runs_started_together_draw_distinct_seeds(self):
        runs = [subprocess.Popen([CLI, "--json", "1000"], stdout=subprocess.PIPE)
                for _ in range(40)]
        reports = [parse(p.communicate(timeout=60)[0]) for p in runs]
        seeds = [report["seed"] for report in reports]
        self.assertEqual(len(set(seeds)), 40, seeds)
        # The seed reported is the one the run drew from.
        for report in reports[:3]:
            again = parse(run("--json", "--seed", str(report["seed"]), "1000").stdout)
            self.assertEqual((again["M"], again["S"]), (report["M"], report["S"]))

    def test_the_separator_shows_in_S_only(self):
        report = parse(run("--json", "--seed", "1", "--separator", ",", "--", "1000").stdout)
        self.assertEqual(report["S"], report["S"].replace(".", ""))
        self.assertIn(",", report["S"])
        self.assertEqual(report["S_value"], float(report["S"].replace(",", ".")))

    def test_stats_have_one_separator_through_the_whole_text(self):
        cases = [(["--separator", ","], {}), (["--separator", "\u00b7"], {})]
        if not WITHOUT_QT:  # a build without Qt knows only the locales the C library has installed
            cases.append(([], {"LC_ALL": "de_DE.UTF-8"}))
        for args, env in cases:
            separator = args[1] if args else ","
            for extra in (["--stats"], ["--repeat", "3", "--stats"]):
                got = subprocess.run([CLI, "--seed", "1", *args, *extra, "1000"],
                                     capture_output=True, text=True, timeout=60,
                                     env={**os.environ, **env})
                self.assertEqual(got.returncode, 0, got.stderr)
                numbers = re.findall(r"[0-9]+[^0-9 \n][0-9]+", got.stdout)
                self.assertGreater(len(numbers), 4, got.stdout)
                for number in numbers:
                    self.assertIn(separator, number, (args, extra, got.stdout))

    def test_failures_name_class_and_message_with_exit_code_1(self):
        cases = [
            (["abc"], "EConvertError", '"abc" is an invalid integer.', None),
            (["--seed", "9", "0"], "EInvalidOp", "Invalid floating point operation.", 0),
        ]
        for args, cls, message, n_value in cases:
            got = run("--json", *args)
            self.assertEqual(got.returncode, 1, args)
            report = parse(got.stdout)
            self.assertEqual(report["error"], {"class": cls, "message": message})
            self.assertEqual(report["N_value"], n_value)
            self.assertIsNone(report["S"])
            self.assertIsNone(report["S_value"])
            self.assertIn(message, got.stderr.decode())

    def test_a_negative_n_gives_negative_zero_and_no_standard_error(self):
        report = parse(run("--json", "--seed", "2", "--", "-5").stdout)
        self.assertEqual((report["N_value"], report["M"], report["S"]), (-5, 0, "-0"))
        for key in ("standard_error", "ci95_low", "ci95_high", "deviation"):
            self.assertIsNone(report[key], key)
        self.assertEqual(report["cells_hit"], 0)

    def test_any_bytes_in_n_give_valid_json(self):
        rng = random.Random(20261220)
        samples = [b"\xff\xfe", b"\x1b[2J\x07", b"\"}\\", b"\xed\xa0\x80", b"\xf0\x9f\x98",
                   b"\xc2\x9b31m", "é€😀".encode(), b"\r\n\t\x7f"]
        alphabet = list(range(1, 256))
        samples += [bytes(rng.choice(alphabet) for _ in range(rng.randint(1, 12)))
                    for _ in range(150)]
        for raw in samples:
            if raw.startswith(b"-"):
                raw = b"x" + raw
            got = run("--json", "--seed", "1", "--", raw)
            report = parse(got.stdout)
            self.assertEqual(report["N"], raw.decode("utf-8", "replace"), raw)
            if report["error"]:
                self.assertEqual(got.returncode, 1)
                self.assertEqual(report["error"]["class"], "EConvertError")
                self.assertIn(report["N"], report["error"]["message"])
            else:
                self.assertEqual(got.returncode, 0)
            # Nothing a terminal would act on is left unescaped.
            self.assertFalse(any(b < 0x20 or b == 0x7F for b in got.stdout[:-1]), raw)

    def test_a_picture_that_cannot_be_written_is_reported_beside_the_run(self):
        good = parse(run("--json", "--seed", "1", "1000").stdout)
        got = run("--json", "--seed", "1", "--picture", "/nonexistent/dir/p.png", "1000")
        self.assertEqual(got.returncode, 1)
        report = parse(got.stdout)
        self.assertIsNone(report["error"])
        self.assertEqual(report["picture_error"]["class"], "PictureWriteError")
        self.assertIn("/nonexistent/dir/p.png", report["picture_error"]["message"])
        self.assertEqual(report["S"], good["S"])
        self.assertIsNone(good["picture_error"])

    def test_a_failed_run_and_a_failed_picture_are_both_reported(self):
        got = run("--json", "--picture", "/nonexistent/dir/p.png", "abc")
        self.assertEqual(got.returncode, 1)
        report = parse(got.stdout)
        self.assertEqual(report["error"]["class"], "EConvertError")
        self.assertEqual(report["picture_error"]["class"], "PictureWriteError")
        self.assertEqual(got.stderr.decode().splitlines(),
                         ['mcarea-cli: "abc" is an invalid integer.',
                          "mcarea-cli: " + report["picture_error"]["message"]])

    def test_a_wrong_command_line_stays_exit_code_2_without_json(self):
        got = run("--json", "--seed", "x", "1")
        self.assertEqual(got.returncode, 2)
        self.assertEqual(got.stdout, b"")


if __name__ == "__main__":
    unittest.main()
