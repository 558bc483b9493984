#!/usr/bin/python3
"""The Python module's speed against the batch front end and a plain NumPy estimate, on the cores
this process may use (run it under taskset to choose them); prints the README's table.

usage: PYTHONPATH=build/release/python bench/python_speed.py build/release/cli/mcarea-cli
       [--repeats K] [--numpy-n N]

- mcarea.run(2**31 - 1) inside the process against mcarea-cli for the same N as a whole process
  (its start and end, about 5 ms, included), and the call's own cost at N = 1 (the whole call
  less the run's own time, Result.seconds);
- mcarea.repeat(10**4, 10**6) against mcarea-cli --repeat 10000 (its output to /dev/null);
- the plain NumPy estimate (numpy.random.default_rng, vectorised in chunks of 2^24 points)
  against mcarea.run for the same N;
- two Python threads of 2^30 points each (one worker each) against one such run;
- the time from Ctrl-C (SIGINT) to KeyboardInterrupt in a long run.
Every figure is the median of K runs (default 5), except the NumPy estimate's, run once.
"""

import argparse
import os
import signal
import statistics
import subprocess
import threading
import time

import numpy as np

import mcarea

LARGEST = 2**31 - 1


def median_time(call, repeats):
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        call()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def process(args):
    return lambda: subprocess.run(args, check=True, stdout=subprocess.DEVNULL)


def numpy_estimate(n, seed, chunk=1 << 24):
    """S = 2M/n for n points of the grid, drawn by NumPy's own generator: the estimate a
    notebook writes in a few lines. Not the window's run (other random numbers), but the same
    rule: X in -100 ... 99, Y in 0 ... 99, a hit for Y > 0 and |X| + Y <= 100."""
    rng = np.random.default_rng(seed)
    hits = 0
    left = n
    while left > 0:
        k = min(chunk, left)
        x = rng.integers(-100, 100, k, dtype=np.int16)
        y = rng.integers(0, 100, k, dtype=np.int16)
        hits += int(np.count_nonzero((y > 0) & (np.abs(x) + y <= 100)))
        left -= k
    return 2 * hits / n


def interrupt_latency():
    """Seconds from SIGINT to KeyboardInterrupt in a call that would run for hours."""
    sent = []

    def send():
        sent.append(time.perf_counter())
        os.kill(os.getpid(), signal.SIGINT)

    threading.Timer(0.3, send).start()
    try:
        mcarea.repeat(10**6, LARGEST, seed=1)
    except KeyboardInterrupt:
        return time.perf_counter() - sent[0]
    raise RuntimeError("not interrupted")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("cli")
    parser.add_argument("--repeats", type=int, default=5)
    parser.add_argument("--numpy-n", type=int, default=LARGEST)
    options = parser.parse_args()
    k = options.repeats
    cores = len(os.sched_getaffinity(0))
    rows = []

    module = median_time(lambda: mcarea.run(LARGEST, seed=1), k)
    cli = median_time(process([options.cli, "--seed", "1", str(LARGEST)]), k)
    rows.append((f"N = 2^31 - 1, {cores} cores: mcarea.run / mcarea-cli (whole process)",
                 f"{module:.3f} s / {cli:.3f} s ({module / cli:.3f} times)"))
    # A call's own cost: the whole call of a run of one point, less the run's time inside the
    # study layer (Result.seconds: clearing and outlining the picture, preparing the engine).
    calls, runs = [], []
    for _ in range(5000):
        start = time.perf_counter()
        r = mcarea.run(1, seed=1)
        calls.append(time.perf_counter() - start)
        runs.append(r.seconds)
    call, inside = statistics.median(calls), statistics.median(runs)
    rows.append(("mcarea.run(1, seed=1): the whole call / the run inside it / the call's overhead",
                 f"{call * 1e6:.0f} µs / {inside * 1e6:.0f} µs / {(call - inside) * 1e6:.0f} µs"))

    module = median_time(lambda: mcarea.repeat(10**4, 10**6, seed=1), k)
    cli = median_time(process([options.cli, "--seed", "1", "--repeat", "10000", "1000000"]), k)
    rows.append(("mcarea.repeat(10^4, 10^6) / mcarea-cli --repeat 10000 10^6",
                 f"{module:.3f} s / {cli:.3f} s ({module / cli:.3f} times)"))

    n = options.numpy_n
    plain = median_time(lambda: numpy_estimate(n, 1), 1)
    ours = median_time(lambda: mcarea.run(n, seed=1), k)
    rows.append((f"N = {n}: plain NumPy estimate / mcarea.run",
                 f"{plain:.2f} s / {ours:.3f} s ({plain / ours:.0f} times faster)"))

    half = 2**30
    one = median_time(lambda: mcarea.run(half, seed=1, threads=1), k)

    def two_threads():
        runners = [threading.Thread(target=mcarea.run, args=(half,), kwargs={"seed": s, "threads": 1})
                   for s in (1, 2)]
        for t in runners:
            t.start()
        for t in runners:
            t.join()

    two = median_time(two_threads, k)
    rows.append(("2^30 points on one worker: one run / two runs in two Python threads",
                 f"{one:.3f} s / {two:.3f} s ({two / one:.2f} times)"))

    latency = statistics.median(interrupt_latency() for _ in range(k))
    rows.append(("Ctrl-C to KeyboardInterrupt in mcarea.repeat(10^6, 2^31 - 1)",
                 f"{latency * 1000:.0f} ms"))

    print(f"| measure ({cores} cores, load average {os.getloadavg()[0]:.1f}) | figure |")
    print("|---|---|")
    for what, figure in rows:
        print(f"| {what} | {figure} |")


if __name__ == "__main__":
    main()
