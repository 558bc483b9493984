#!/usr/bin/env python3
"""The cost of mcarea-cli's progress bar on a run, as whole processes: the largest run with the
bar drawn (--progress, standard error to /dev/null, so the bar's thread wakes ten times a second
and writes) against the same run with --no-progress, taken in turn so that the machine's other
load falls on both alike. Prints the medians and the fastest of wall and CPU seconds.

usage: measure_progress.py MCAREA_CLI [--repeat K] [--cpus LIST] [--threads K]
  default: 16 pairs, --threads 1 pinned to CPU 0 (taskset -c LIST); N = 2^31 - 1, seed 1."""
import argparse
import os
import resource
import statistics
import subprocess
import time


def timed(command):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return wall, (after.ru_utime + after.ru_stime) - (before.ru_utime + before.ru_stime)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("cli")
    parser.add_argument("--repeat", type=int, default=16)
    parser.add_argument("--cpus", default="0")
    parser.add_argument("--threads", default="1")
    o = parser.parse_args()
    run = ["taskset", "-c", o.cpus, o.cli, "--threads", o.threads, "--seed", "1", "2147483647"]
    figures = {"--progress": [], "--no-progress": []}
    for i in range(o.repeat):
        order = ["--progress", "--no-progress"]
        for mode in order if i % 2 == 0 else reversed(order):
            figures[mode].append(timed(run[:4] + [mode] + run[4:]))
    print(f"load average {os.getloadavg()[0]:.1f}; {o.repeat} runs each, --threads {o.threads} "
          f"on CPUs {o.cpus}")
    print("| | wall median | wall fastest | CPU median | CPU fastest |\n|---|---|---|---|---|")
    for mode, runs in figures.items():
        walls, cpus = [w for w, _ in runs], [c for _, c in runs]
        print(f"| {mode} | {statistics.median(walls):.3f} s | {min(walls):.3f} s | "
              f"{statistics.median(cpus):.3f} s | {min(cpus):.3f} s |")


if __name__ == "__main__":
    main()
