#!/usr/bin/env python3
"""mcarea-cli's study of the estimate, against plain seeded runs of the same program: every
checkpoint of --trace is the run of that many points, every run of --repeat is the single run
with its seed, the coloured picture is the plain picture told apart by the counting test, and
the plots are made.

usage: cli_study_test.py MCAREA_CLI"""
import csv
import fractions
import io
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import jsonschema  # Debian package python3-jsonschema

CLI = sys.argv.pop(1)
PLOTTER = os.path.join(os.path.dirname(CLI), "mcarea-plot")
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs",
                       "mcarea-cli.schema.json"), encoding="utf-8") as f:
    SCHEMA = json.load(f)
# Every line mcarea-cli writes as JSON is one of the root's kinds; each kind on its own, too.
ROOT = jsonschema.Draft202012Validator(SCHEMA)
RUN, SUMMARY, TRACE_ROW = (
    jsonschema.Draft202012Validator({**SCHEMA["$defs"][kind], "$defs": SCHEMA["$defs"]})
    for kind in ("run", "repeat_summary", "trace_row"))


def exact_deviation(hits, n):
    """2M/n - 0.9999 exactly, rounded once to the nearest double."""
    return float(fractions.Fraction(2 * hits, n) - fractions.Fraction(9999, 10000))


def run(*args, cwd=None):
    return subprocess.run([CLI, *args], capture_output=True, text=True, timeout=120, cwd=cwd)


def plain(seed, n):
    """S, M and cells hit of the single run `mcarea-cli --seed SEED N`."""
    report = json.loads(run("--json", "--seed", str(seed), "--", str(n)).stdout)
    return report["S"], report["M"], report["cells_hit"]


def series(n):
    points, decade = [], 1
    while decade < n:
        points += [decade * step for step in (1, 2, 5) if decade * step < n]
        decade *= 10
    return points + [n]


def read_ppm(path, size=200):
    header = b"P6\n%d %d\n255\n" % (size, size)
    with open(path, "rb") as f:
        data = f.read()
    assert data.startswith(header), data[:20]
    body = data[len(header):]
    return [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]


class Trace(unittest.TestCase):
    def test_every_checkpoint_is_the_run_of_that_many_points(self):
        for seed, n, threads in [(3, 1, "1"), (11, 7, "2"), (5, 1000, "1"), (8, 123457, "3"),
                                 (7, 20000001, "5")]:
            with tempfile.TemporaryDirectory() as cwd:
                got = run("--seed", str(seed), "--threads", threads, "--trace", "t.csv",
                          "--picture", "traced.ppm", str(n), cwd=cwd)
                self.assertEqual(got.returncode, 0, got.stderr)
                untraced = run("--seed", str(seed), "--threads", threads, "--picture",
                               "plain.ppm", str(n), cwd=cwd)
                self.assertEqual(got.stdout, untraced.stdout)
                with open(os.path.join(cwd, "traced.ppm"), "rb") as a, \
                        open(os.path.join(cwd, "plain.ppm"), "rb") as b:
                    self.assertEqual(a.read(), b.read(), "--trace changed the picture")
                with open(os.path.join(cwd, "t.csv"), newline="") as f:
                    rows = list(csv.DictReader(f))
            self.assertEqual([int(r["n"]) for r in rows], series(n))
            for row in rows:
                count, hits = int(row["n"]), int(row["M"])
                self.assertEqual(hits, plain(seed, count)[1], f"seed {seed}, n {count}")
                s = float(row["S"])
                self.assertEqual(s, 2 * hits / count)
                self.assertEqual(float(row["deviation"]), exact_deviation(hits, count))
                p = hits / count
                self.assertAlmostEqual(float(row["standard_error"]),
                                       2 * math.sqrt(p * (1 - p) / count), places=12)
                low, high = float(row["ci95_low"]), float(row["ci95_high"])
                self.assertTrue(0 <= low <= s <= high <= 2, row)

    def test_formats_and_standard_output(self):
        with tempfile.TemporaryDirectory() as cwd:
            run("--seed", "4", "--trace", "t.csv", "5000", cwd=cwd)
            run("--seed", "4", "--trace", "T.JSONL", "5000", cwd=cwd)
            with open(os.path.join(cwd, "t.csv")) as f:
                from_csv = f.read()
            with open(os.path.join(cwd, "T.JSONL")) as f:
                from_jsonl = [json.loads(line) for line in f]
        self.assertEqual(run("--seed", "4", "--trace", "-", "5000").stdout, from_csv)
        rows = list(csv.DictReader(io.StringIO(from_csv)))
        # The JSON rows are the CSV rows, with the version of their layout first.
        self.assertEqual([list(r) for r in from_jsonl], [["format", *rows[0]]] * len(rows))
        for row, obj in zip(rows, from_jsonl):
            ROOT.validate(obj)
            TRACE_ROW.validate(obj)
            values = dict(obj)
            self.assertEqual(values.pop("format"), 3)
            self.assertEqual({k: float(v) for k, v in row.items()},
                             {k: float(v) for k, v in values.items()})
        # With --json the rows are JSON Lines and the run's own object comes last.
        lines = run("--seed", "4", "--json", "--trace", "-", "5000").stdout.splitlines()
        self.assertEqual([json.loads(line) for line in lines[:-1]], from_jsonl)
        self.assertEqual(json.loads(lines[-1])["S"], plain(4, 5000)[0])

    def test_a_trace_that_cannot_be_written_is_reported(self):
        got = run("--seed", "1", "--trace", "/nonexistent/dir/t.csv", "100")
        self.assertEqual(got.returncode, 1)
        self.assertIn("cannot write /nonexistent/dir/t.csv", got.stderr)


class Repeat(unittest.TestCase):
    def test_each_run_is_the_single_run_with_its_seed(self):
        for first, count, n in [(10, 6, 1000), (4294967294, 4, 20001), (0, 3, 4200001)]:
            seeds = [(first + i) % 2**32 for i in range(count)]
            want = [plain(seed, n) for seed in seeds]
            for threads in ("1", "4"):
                got = run("--seed", str(first), "--threads", threads, "--repeat", str(count),
                          str(n))
                self.assertEqual(got.stdout.splitlines(), [s for s, _, _ in want])
            lines = run("--seed", str(first), "--json", "--repeat", str(count), str(n)) \
                .stdout.splitlines()
            self.assertEqual(len(lines), count + 1)
            for line, seed, (s, m, cells) in zip(lines, seeds, want):
                report = json.loads(line)
                RUN.validate(report)
                ROOT.validate(report)
                single = json.loads(run("--json", "--seed", str(seed), str(n)).stdout)
                for key in ("seconds", "threads"):
                    report.pop(key), single.pop(key)
                self.assertEqual(report, single)
            ROOT.validate(json.loads(lines[-1]))
            SUMMARY.validate(json.loads(lines[-1]))
            summary = json.loads(lines[-1])["summary"]
            self.assertAlmostEqual(summary["expected_sd"],
                                   2 * math.sqrt(9999 * 10001 / 20000**2 / n), places=15)
            values = [2 * m / n for _, m, _ in want]
            mean = sum(values) / count
            self.assertEqual(summary["runs"], count)
            self.assertAlmostEqual(summary["mean"], mean, places=12)
            self.assertAlmostEqual(summary["standard_deviation"],
                                   math.sqrt(sum((v - mean) ** 2 for v in values) / (count - 1)),
                                   places=12)
            self.assertEqual((summary["minimum"], summary["maximum"]), (min(values), max(values)))
            covered = 0
            for line in lines[:-1]:
                report = json.loads(line)
                covered += report["ci95_low"] <= 0.9999 <= report["ci95_high"]
            self.assertEqual(summary["coverage"], covered / count)

    def test_stats_follow_the_estimates(self):
        lines = run("--seed", "2", "--stats", "--repeat", "3", "1000").stdout.splitlines()
        self.assertEqual([l.split(":")[0] for l in lines[3:]],
                         ["runs", "mean", "standard deviation", "expected standard deviation",
                          "minimum", "maximum", "coverage", "time"])
        self.assertEqual(lines[3], "runs: 3")

    def test_a_failing_n_fails_once(self):
        got = run("--json", "--repeat", "5", "abc")
        self.assertEqual(got.returncode, 1)
        self.assertEqual(len(got.stdout.splitlines()), 1)
        self.assertEqual(json.loads(got.stdout)["error"]["class"], "EConvertError")
        self.assertEqual(run("--seed", "1", "--repeat", "2", "0").returncode, 1)


class Usage(unittest.TestCase):
    def test_wrong_combinations_are_usage_errors(self):
        for args in (["--repeat", "0"], ["--repeat", "1000001"], ["--repeat", "x"],
                     ["--repeat", "2", "--picture", "p.png"], ["--hits-in-colour"],
                     ["--trace", "t.txt"], ["--plot", "p.jpg"], ["--trace", "-", "--stats"],
                     ["--repeat", "2", "--trace", "t.csv"], ["--hits-in-colour=1"],
                     ["--picture", "p.pbm", "--hits-in-colour"]):
            got = run(*args, "10")
            self.assertEqual(got.returncode, 2, args)
            self.assertEqual(got.stdout, "", args)


class Colours(unittest.TestCase):
    def test_dots_are_coloured_by_the_counting_test(self):
        for seed, n in [(1, 1000), (6, 30000), (2, 400000)]:
            with tempfile.TemporaryDirectory() as cwd:
                run("--seed", str(seed), "--picture", "plain.ppm", str(n), cwd=cwd)
                run("--seed", str(seed), "--picture", "colour.ppm", "--hits-in-colour", str(n),
                    cwd=cwd)
                before = read_ppm(os.path.join(cwd, "plain.ppm"))
                after = read_ppm(os.path.join(cwd, "colour.ppm"))
            counts = {}
            for i, (was, now) in enumerate(zip(before, after)):
                counts[now] = counts.get(now, 0) + 1
                if was == (255, 255, 255):
                    self.assertEqual(now, was)
                    continue
                self.assertEqual(was, (0, 0, 0))
                if now == (0, 0, 0):
                    continue
                x, y = i % 200 - 100, i // 200 - 100
                hit = y > 0 and abs(x) + abs(y) <= 100
                self.assertEqual(now, (0, 114, 178) if hit else (230, 159, 0), (x, y))
            self.assertEqual(counts[(0, 0, 0)], 792)

    def test_a_scaled_picture_is_each_pixel_as_a_square(self):
        with tempfile.TemporaryDirectory() as cwd:
            run("--seed", "6", "--picture", "colour.ppm", "--hits-in-colour", "30000", cwd=cwd)
            run("--seed", "6", "--picture", "big.ppm", "--hits-in-colour", "--picture-scale", "3",
                "30000", cwd=cwd)
            small = read_ppm(os.path.join(cwd, "colour.ppm"))
            big = read_ppm(os.path.join(cwd, "big.ppm"), 600)
        self.assertEqual(big, [small[(y // 3) * 200 + x // 3]
                               for y in range(600) for x in range(600)])


class NoPlotter(unittest.TestCase):
    def test_a_missing_plotter_names_the_package_to_install(self):
        with tempfile.TemporaryDirectory() as alone:
            shutil.copy(CLI, alone)
            got = subprocess.run([os.path.join(alone, os.path.basename(CLI)), "--seed", "1",
                                  "--plot", "p.svg", "100"], capture_output=True, text=True,
                                 timeout=60, cwd=alone)
        self.assertEqual(got.returncode, 1)
        self.assertEqual(got.stderr.splitlines()[-1],
                         "mcarea-cli: cannot plot p.svg: the plotting program mcarea-plot is not "
                         "installed beside mcarea-cli (it comes with the package mcarea)")


@unittest.skipUnless(os.access(PLOTTER, os.X_OK), "mcarea-plot is not built")
class Plots(unittest.TestCase):
    def test_plots_are_written(self):
        with tempfile.TemporaryDirectory() as cwd:
            for args, name in [(["--plot", "c.svg", "100000"], "c.svg"),
                               (["--plot", "c.png", "1000"], "c.png"),
                               (["--repeat", "200", "--plot", "h.svg", "10000"], "h.svg"),
                               (["--repeat", "50", "--plot", "h.png", "1000"], "h.png"),
                               (["--plot=-c.svg", "100"], "-c.svg"),
                               (["--repeat", "5", "--plot=--h.png", "100"], "--h.png")]:
                got = run("--seed", "3", *args, cwd=cwd)
                self.assertEqual(got.returncode, 0, got.stderr)
                with open(os.path.join(cwd, name), "rb") as f:
                    data = f.read()
                if name.endswith(".svg"):
                    self.assertIn(b"<svg", data)
                    self.assertIn(b"seed", data)
                else:
                    self.assertTrue(data.startswith(b"\x89PNG\r\n\x1a\n"))
            for args in (["--plot", "/nonexistent/dir/p.svg", "100"],
                         ["--plot", "p.svg", "--", "-5"],
                         ["--repeat", "3", "--plot", "p.svg", "--", "-5"]):
                got = run("--seed", "3", *args, cwd=cwd)
                self.assertEqual(got.returncode, 1, args)
                self.assertIn("cannot plot", got.stderr, args)
            report = json.loads(run("--seed", "3", "--json", "--plot", "p.svg", "--", "-5",
                                    cwd=cwd).stdout)
            self.assertEqual(report["study_error"]["class"], "StudyWriteError")
            # A series' summary line says whether its histogram was made, beside its figures.
            for target, n, error in [("h.svg", "100", None),
                                     ("/nonexistent/dir/h.svg", "100",
                                      "cannot plot /nonexistent/dir/h.svg: cannot write "
                                      "/nonexistent/dir/h.svg: No such file or directory"),
                                     ("h.svg", "-5", "cannot plot h.svg: the runs have no points")]:
                got = run("--seed", "3", "--json", "--repeat", "3", "--plot", target, "--", n,
                          cwd=cwd)
                self.assertEqual(got.returncode, 0 if error is None else 1, got.stderr)
                line = json.loads(got.stdout.splitlines()[-1])
                SUMMARY.validate(line)
                self.assertEqual(line["summary"]["runs"], 3)
                self.assertEqual(line["study_error"], error and {"class": "StudyWriteError",
                                                                 "message": error})
                self.assertEqual(got.stderr, "" if error is None else f"mcarea-cli: {error}\n")


if __name__ == "__main__":
    unittest.main()
