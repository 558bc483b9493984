#!/usr/bin/env python3
"""Times the programs as whole processes and prints Markdown tables, so that later changes can be
held against the figures:

- repeats: mcarea-cli --repeat against the plain loop a programmer writes first for a series
  (plain_mt19937_run SEED N RUNS, -O3 -march=native: the generator made per run, a dot array
  cleared and summed per run, S printed per run), one series of long runs against one run's
  point rate, all cores against the same seeds split by hand into one one-thread process per
  core, and a series under an address-space limit (ulimit -v) against one without;
- runs: mcarea-cli on 1, 2 and all cores against the plain published-generator loop
  (plain_mt19937_run, -O3, and its -march=native twin) for the same seed and N (same M);
- busy: how busy the workers are in the largest run, one worker per core, on every core and on
  two (pinned with the CPU affinity): CPU seconds / (workers x wall seconds) of the process;
- start: the plain run's start-up, mcarea-cli for N = 1, beside a bare process;
- window: the window's time from start to its top-level window mapped on a private Xvfb display,
  and its resident memory then;
- wine: the Windows build under Wine: each kernel on one thread (kernel_speed) against the Linux
  build's, and mcarea-cli.exe --threads 1 for N = 2^28 against mcarea-cli --threads 1.

usage: measure_runs.py BUILD_DIR [--windows WINDOWS_BUILD_DIR] [--only SECTION ...]
                       [--repeat K] [--busy-cores K ...] [N ...]
  default N: 100000000 2147483647; default sections: all (wine only with --windows).
Figures are medians of K runs (default 7), with the fastest beside them; the machine's other load
makes single runs noisy, so the load average is printed with each table."""
import argparse
import os
import resource
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

SEED = "1"
LARGEST = 2147483647
SECTIONS = ("repeats", "runs", "busy", "start", "window", "wine")
HERE = os.path.dirname(os.path.abspath(__file__))
# The tests' own Wine set-up and private X display: prefix, settings, no prompts.
sys.path.insert(0, os.path.join(HERE, "..", "tests", "windows"))
import wine_session  # noqa: E402


def run(command, env=None, cpus=None, address_space=None):
    """Runs a process to its end: (wall seconds, CPU seconds, stdout); pinned to the given CPUs
    through taskset, its address space limited to the given bytes (ulimit -v)."""
    if cpus:
        command = ["taskset", "-c", ",".join(map(str, sorted(cpus)))] + command

    def limit():
        if address_space:
            resource.setrlimit(resource.RLIMIT_AS, (address_space, address_space))

    with tempfile.TemporaryFile() as out:
        start = time.perf_counter()
        process = subprocess.Popen(command, stdout=out, stderr=subprocess.DEVNULL, env=env,
                                   preexec_fn=limit)
        _, status, usage = os.wait4(process.pid, 0)
        wall = time.perf_counter() - start
        process.returncode = os.waitstatus_to_exitcode(status)
        if process.returncode != 0:
            raise SystemExit(f"{' '.join(command)} failed: exit status {process.returncode}")
        out.seek(0)
        return wall, usage.ru_utime + usage.ru_stime, out.read().decode("utf-8", "replace")


def resident_maximum(command):
    """The program's largest resident set in MB, as /usr/bin/time sees it (a process forked from
    this script would count the interpreter's pages too); None without /usr/bin/time."""
    if not os.path.exists("/usr/bin/time"):
        return None
    with tempfile.NamedTemporaryFile(mode="r") as report:
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report.name] + command,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        return int(report.read().split()[-1]) / 1024


def megabytes(value):
    return "n/a (no /usr/bin/time)" if value is None else f"{value:.1f}"


def repeat(command, times, **kwargs):
    results = [run(command, **kwargs) for _ in range(times)]
    return results, results[-1][2]


def median_and_best(values):
    return statistics.median(values), min(values)


def m_of(output):
    for line in output.splitlines():
        if line.startswith("M: "):
            return int(line[3:])
    raise SystemExit("no M in the output:\n" + output)


def load():
    return "load average " + " / ".join(f"{x:.1f}" for x in os.getloadavg())


def machine():
    model, flags = "unknown processor", set()
    with open("/proc/cpuinfo", encoding="ascii", errors="replace") as f:
        for line in f:
            if line.startswith("model name") and model == "unknown processor":
                model = line.split(":", 1)[1].strip()
            elif line.startswith("flags") and not flags:
                flags = set(line.split(":", 1)[1].split())
    vectors = "AVX-512" if "avx512f" in flags else "AVX2" if "avx2" in flags else "no AVX2"
    return f"{model}, {os.cpu_count()} logical CPUs, {vectors}"


def idlest_cpus(count):
    """The CPUs of this process's set that were idlest over a short look."""
    def idle_times():
        times = {}
        with open("/proc/stat", encoding="ascii") as f:
            for line in f:
                name, *fields = line.split()
                if name.startswith("cpu") and name != "cpu":
                    times[int(name[3:])] = int(fields[3]) + int(fields[4])
        return times
    before = idle_times()
    time.sleep(0.3)
    after = idle_times()
    mine = os.sched_getaffinity(0)
    return set(sorted(mine, key=lambda c: before.get(c, 0) - after.get(c, 0))[:count])


class Tools:
    def __init__(self, build, windows):
        self.cli = os.path.join(build, "cli", "mcarea-cli")
        self.window = os.path.join(build, "src", "mcarea")
        self.plain = os.path.join(build, "bench", "plain_mt19937_run")
        self.kernel_speed = os.path.join(build, "bench", "kernel_speed")
        self.windows = windows
        self.cores = len(os.sched_getaffinity(0))


def series_values(output):
    """The estimates a series printed, one a line (the summary lines of --stats left out)."""
    return [float(line) for line in output.split()]


def run_split(commands):
    """Starts the processes together and waits for all: (wall seconds, CPU seconds, outputs in
    the order of the commands)."""
    outs = [tempfile.TemporaryFile() for _ in commands]
    try:
        start = time.perf_counter()
        processes = [subprocess.Popen(c, stdout=o, stderr=subprocess.DEVNULL)
                     for c, o in zip(commands, outs)]
        cpu = 0.0
        for process in processes:
            _, status, usage = os.wait4(process.pid, 0)
            cpu += usage.ru_utime + usage.ru_stime
            if os.waitstatus_to_exitcode(status) != 0:
                raise SystemExit(f"{' '.join(process.args)} failed")
        wall = time.perf_counter() - start
        texts = []
        for o in outs:
            o.seek(0)
            texts.append(o.read().decode("utf-8", "replace"))
        return wall, cpu, texts
    finally:
        for o in outs:
            o.close()


def section_repeats(tools, times):
    cli = [tools.cli, "--separator", ".", "--seed", SEED]
    print(f"\n### Repeated runs ({load()})\n")
    print("| work | mcarea-cli median (s) | fastest (s) | against | its median (s) | speed ratio |")
    print("|---|---|---|---|---|---|")
    for runs, n in ((100000, 100), (100000, 1000)):
        plain, plain_out = repeat([tools.plain + "_native", SEED, str(n), str(runs)], times)
        ours, out = repeat(cli + ["--threads", "1", "--repeat", str(runs), str(n)], times)
        if series_values(out) != series_values(plain_out):
            raise SystemExit(f"the estimates of {runs} runs of {n} differ from the plain loop's")
        p, _ = median_and_best([r[0] for r in plain])
        t, best = median_and_best([r[0] for r in ours])
        print(f"| {runs} runs of {n} points, one thread | {t:.3f} | {best:.3f} "
              f"| plain loop, -O3 -march=native | {p:.3f} | {p / t:.1f} |")

    one, _ = repeat(cli + ["--threads", "1", str(100000000)], times)
    ours, _ = repeat(cli + ["--threads", "1", "--repeat", "1000", "100000"], times)
    o, _ = median_and_best([r[0] for r in one])
    t, best = median_and_best([r[0] for r in ours])
    print(f"| 1000 runs of 100000 points, one thread | {t:.3f} | {best:.3f} "
          f"| one run of 10^8 points, one thread (point rate) | {o:.3f} | {o / t:.2f} |")

    runs, n, cores = 200000, 1000, tools.cores
    share = runs // cores
    commands = [cli[:-1] + [str(int(SEED) + k * share), "--threads", "1", "--repeat",
                            str(share if k < cores - 1 else runs - k * share), str(n)]
                for k in range(cores)]
    split = [run_split(commands) for _ in range(times)]
    ours, out = repeat(cli + ["--repeat", str(runs), str(n)], times)
    if series_values(out) != series_values("".join(split[-1][2])):
        raise SystemExit("the series on all cores differs from the same seeds split by hand")
    p = statistics.median(r[0] for r in split)
    t, best = median_and_best([r[0] for r in ours])
    print(f"| {runs} runs of {n} points, all {cores} cores | {t:.3f} | {best:.3f} "
          f"| the same seeds split into {cores} one-thread processes | {p:.3f} | {p / t:.2f} |")

    command = cli + ["--repeat", "1000000", "100"]
    ours, _ = repeat(command, times)
    t, best = median_and_best([r[0] for r in ours])
    cpu = statistics.median(r[1] for r in ours)
    print(f"| 1000000 runs of 100 points, all {cores} cores | {t:.3f} | {best:.3f} "
          f"| CPU {cpu:.2f} s: {cpu / t:.1f} cores busy, resident maximum "
          f"{megabytes(resident_maximum(command))} MB | | |")

    command = cli + ["--repeat", "2000", "1000"]
    limited = [run(command, address_space=500 << 20) for _ in range(times)]
    free, _ = repeat(command, times)
    a = statistics.median(r[0] for r in free)
    b, best = median_and_best([r[0] for r in limited])
    print(f"| 2000 runs of 1000 points, all {cores} cores, ulimit -v 500 MB | {b:.3f} | {best:.3f} "
          f"| the same without the limit | {a:.3f} | {a / b:.2f} |")


def section_runs(tools, sizes, times):
    print(f"\n### Whole runs ({load()})\n")
    print("| N | program | threads | median (s) | fastest (s) | ns per point | speed-up |")
    print("|---|---|---|---|---|---|---|")
    for n in sizes:
        plain_runs = 3 if n <= 100000000 else 1
        results, out = repeat([tools.plain, SEED, str(n)], plain_runs)
        plain_m, (plain, best) = m_of(out), median_and_best([r[0] for r in results])
        print(f"| {n} | plain std::mt19937 loop, -O3 | 1 | {plain:.3f} | {best:.3f} "
              f"| {plain / n * 1e9:.2f} | 1 |")
        results, out = repeat([tools.plain + "_native", SEED, str(n)], plain_runs)
        if m_of(out) != plain_m:
            raise SystemExit("M differs between the plain loops")
        native, best = median_and_best([r[0] for r in results])
        print(f"| {n} | plain loop, -O3 -march=native | 1 | {native:.3f} | {best:.3f} "
              f"| {native / n * 1e9:.2f} | {plain / native:.1f} |")
        for threads in sorted({1, 2, tools.cores}):
            results, out = repeat(
                [tools.cli, "--seed", SEED, "--threads", str(threads), "--stats", str(n)], times)
            if m_of(out) != plain_m:
                raise SystemExit(f"M differs on {threads} threads: {m_of(out)} != {plain_m}")
            t, best = median_and_best([r[0] for r in results])
            print(f"| {n} | mcarea-cli | {threads} | {t:.3f} | {best:.3f} | {t / n * 1e9:.3f} "
                  f"| {plain / t:.1f} |")


def section_busy(tools, times, core_counts):
    print(f"\n### Busy workers, N = {LARGEST}, one worker per core\n")
    print("| cores | workers | median wall (s) | median CPU (s) | busy: median (range) | load "
          "| resident maximum (MB) |")
    print("|---|---|---|---|---|---|---|")
    for cores in sorted(set(core_counts or [2, tools.cores])):
        cpus = idlest_cpus(cores) if cores < tools.cores else None
        before = os.getloadavg()[0]
        command = [tools.cli, "--seed", SEED, "--stats", str(LARGEST)]
        results, _ = repeat(command, times, cpus=cpus)
        shares = [cpu / (cores * wall) for wall, cpu, _ in results]
        wall = statistics.median(r[0] for r in results)
        cpu = statistics.median(r[1] for r in results)
        print(f"| {cores} | {cores} | {wall:.3f} | {cpu:.3f} | {statistics.median(shares):.1%} "
              f"({min(shares):.1%} – {max(shares):.1%}) | {before:.1f} → {os.getloadavg()[0]:.1f} "
              f"| {megabytes(resident_maximum(command))} |")


def section_start(tools, times):
    print(f"\n### Start-up ({load()})\n")
    print("| process | median (ms) | fastest (ms) | resident maximum (MB) |")
    print("|---|---|---|---|")
    for label, command in (("mcarea-cli --threads 1, N = 1",
                            [tools.cli, "--seed", SEED, "--threads", "1", "1"]),
                           ("a bare process (plain_mt19937_run, N = 1)", [tools.plain, SEED, "1"])):
        results, _ = repeat(command, 3 * times)
        t, best = median_and_best([r[0] for r in results])
        print(f"| {label} | {t * 1e3:.1f} | {best * 1e3:.1f} "
              f"| {megabytes(resident_maximum(command))} |")


def time_to_mapped_window(tools, display, runtime_dir):
    """Starts the window and waits for its top-level window's MapNotify on the root window, as
    xev reports it: (seconds to mapped, resident KB half a second later)."""
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=runtime_dir)
    watcher = subprocess.Popen(["xev", "-display", display, "-root", "-event", "substructure"],
                               stdout=subprocess.PIPE, text=True, bufsize=1)
    try:
        time.sleep(0.3)  # xev has selected the root window's events
        start = time.perf_counter()
        window = subprocess.Popen([tools.window], env=env, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        # The watcher is ended if nothing comes, which ends the reading below.
        timer = threading.Timer(10, watcher.kill)
        timer.start()
        mapped, previous = None, ""
        for line in watcher.stdout:
            if previous.startswith("MapNotify") and "override NO" in line:
                mapped = time.perf_counter() - start
                break
            previous = line
        timer.cancel()
        if mapped is None:
            raise SystemExit("the window was not mapped within 10 s")
        time.sleep(0.5)
        with open(f"/proc/{window.pid}/status", encoding="ascii") as f:
            rss = next(int(l.split()[1]) for l in f if l.startswith("VmRSS"))
        window.send_signal(signal.SIGTERM)
        window.wait()
        return mapped, rss
    finally:
        watcher.terminate()
        watcher.wait()


def section_window(tools, times):
    if not (shutil.which("Xvfb") and shutil.which("xev")):
        print("\n(window: Xvfb or xev missing, skipped)")
        return
    print(f"\n### The window under Xvfb ({load()})\n")
    with wine_session.PrivateDisplay() as display, tempfile.TemporaryDirectory() as runtime_dir:
        os.chmod(runtime_dir, 0o700)
        results = [time_to_mapped_window(tools, display.name, runtime_dir) for _ in range(times)]
    t, best = median_and_best([r[0] for r in results])
    rss = statistics.median(r[1] for r in results)
    print("| measure | median | fastest |\n|---|---|---|")
    print(f"| start to mapped window (ms) | {t * 1e3:.1f} | {best * 1e3:.1f} |")
    print(f"| resident memory then (MB) | {rss / 1024:.1f} | |")


def kernel_speeds(command, env=None):
    """{kernel: ns per point, or None where unsupported} as kernel_speed prints them."""
    _, _, output = run(command, env=env)
    speeds = {}
    for line in output.replace("\r\n", "\n").splitlines():
        name, value = line.split()[:2]
        speeds[name] = None if value == "unsupported" else float(value)
    return speeds


def section_wine(tools, times):

    exe_cli = os.path.join(tools.windows, "cli", "mcarea-cli.exe")
    exe_speed = os.path.join(tools.windows, "bench", "kernel_speed.exe")
    for path in (exe_cli, exe_speed):
        if not os.path.isfile(path):
            raise SystemExit(f"{path} is missing (cmake --build --preset windows)")
    with tempfile.TemporaryDirectory() as work:
        prefix = os.path.join(work, "prefix")
        wine_session.prepare_prefix(prefix)
        env = wine_session.wine_environment(prefix)
        wine_session.keep_wineserver(prefix)
        try:
            for _ in range(3):  # a fresh prefix's first starts do one-time work
                run(["wine", exe_cli, "--seed", SEED, "1"], env=env)
            print(f"\n### The Windows build under Wine ({load()})\n")
            n = 1 << 28
            reps = str(min(times, 3))
            linux = kernel_speeds([tools.kernel_speed, str(n), reps])
            wine = kernel_speeds(["wine", exe_speed, str(n), reps], env)
            print(f"Each kernel on one thread, a fresh run of N = {n} (ns per point, median):\n")
            print("| kernel | Linux (x86-64) | Windows (i686) under Wine | ratio |")
            print("|---|---|---|---|")
            for kernel, speed in linux.items():
                other = wine.get(kernel)
                if speed is None or other is None:
                    print(f"| {kernel} | {speed or 'unsupported'} | {other or 'unsupported'} | |")
                else:
                    print(f"| {kernel} | {speed:.3f} | {other:.3f} | {other / speed:.2f} |")
            print("\nWhole processes, --threads 1 (the Wine server kept running):\n")
            print("| N | Linux median (s) | Wine median (s) | ratio |\n|---|---|---|---|")
            for points in (1, n):
                args = ["--seed", SEED, "--threads", "1", "--stats", str(points)]
                lin, out = repeat([tools.cli] + args, times)
                win, wout = repeat(["wine", exe_cli] + args, times, env=env)
                if m_of(out) != m_of(wout.replace("\r\n", "\n")):
                    raise SystemExit("M differs between the Linux and the Windows build")
                a = statistics.median(r[0] for r in lin)
                b = statistics.median(r[0] for r in win)
                print(f"| {points} | {a:.3f} | {b:.3f} | {b / a:.2f} |")
        finally:
            wine_session.stop_wineserver(prefix)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("sizes", nargs="*", type=int, default=[100000000, LARGEST])
    parser.add_argument("--windows", help="the Windows build (cmake --preset windows)")
    parser.add_argument("--only", nargs="+", choices=SECTIONS)
    parser.add_argument("--repeat", type=int, default=7)
    parser.add_argument("--busy-cores", nargs="+", type=int, metavar="K",
                        help="core counts for the busy section (default 2 and all; fewer than "
                        "all are the idlest of them)")
    args = parser.parse_args()
    tools = Tools(args.build, args.windows)
    sections = args.only or [s for s in SECTIONS if s != "wine" or args.windows]
    if "wine" in sections and not args.windows:
        parser.error("the wine section needs --windows WINDOWS_BUILD_DIR")
    print(f"Machine: {machine()}")
    if "repeats" in sections:
        section_repeats(tools, args.repeat)
    if "runs" in sections:
        section_runs(tools, args.sizes, args.repeat)
    if "busy" in sections:
        section_busy(tools, args.repeat, args.busy_cores)
    if "start" in sections:
        section_start(tools, args.repeat)
    if "window" in sections:
        section_window(tools, args.repeat)
    if "wine" in sections:
        section_wine(tools, args.repeat)


if __name__ == "__main__":
    main()
