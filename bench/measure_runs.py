#!/usr/bin/env python3
"""Times whole runs as processes: mcarea-cli on K threads against the plain published-generator
loop (plain_mt19937_run, built with -O3, and its -march=native twin) for the same seed and N, and prints a Markdown table.

usage: measure_runs.py BUILD_DIR [N ...]   (default N: 100000000 2147483647)
Each figure is the best of several runs; the machine's other load makes single runs noisy."""
import os
import subprocess
import sys
import time

BUILD = sys.argv[1]
SIZES = [int(n) for n in sys.argv[2:]] or [100000000, 2147483647]
CLI = os.path.join(BUILD, "cli", "mcarea-cli")
PLAIN = os.path.join(BUILD, "bench", "plain_mt19937_run")
CORES = len(os.sched_getaffinity(0))
SEED = "1"


def best_time(command, runs):
    best, output = None, None
    for _ in range(runs):
        start = time.perf_counter()
        done = subprocess.run(command, capture_output=True, text=True, check=True)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
        output = done.stdout
    return best, output


def m_of(output):
    for line in output.splitlines():
        if line.startswith("M: "):
            return int(line[3:])
    raise SystemExit("no M in the output:\n" + output)


print(f"| N | program | threads | best time (s) | ns per point | speed-up |")
print("|---|---|---|---|---|---|")
for n in SIZES:
    plain_runs = 3 if n <= 100000000 else 1
    plain, out = best_time([PLAIN, SEED, str(n)], plain_runs)
    plain_m = m_of(out)
    print(f"| {n} | plain std::mt19937 loop, -O3 | 1 | {plain:.3f} | {plain / n * 1e9:.2f} | 1 |")
    native, out = best_time([PLAIN + "_native", SEED, str(n)], plain_runs)
    if m_of(out) != plain_m:
        raise SystemExit("M differs between the plain loops")
    print(f"| {n} | plain loop, -O3 -march=native | 1 | {native:.3f} | {native / n * 1e9:.2f} "
          f"| {plain / native:.1f} |")
    for threads in sorted({1, 2, CORES}):
        t, out = best_time([CLI, "--seed", SEED, "--threads", str(threads), "--stats", str(n)], 7)
        if m_of(out) != plain_m:
            raise SystemExit(f"M differs on {threads} threads: {m_of(out)} != {plain_m}")
        print(f"| {n} | mcarea-cli | {threads} | {t:.3f} | {t / n * 1e9:.3f} | {plain / t:.1f} |")
