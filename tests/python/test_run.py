"""One run through the module against the batch front end: every field and every pixel, the
errors, the threads, the GIL and Ctrl-C."""

import math
import os
import signal
import subprocess
import sys
import textwrap
import threading
import time

import numpy as np
import pytest

import mcarea

# (text of N, seed): texts as the edit box holds them, seeds at the ends of their range, a run
# split between workers, one whose dots fill the field.
RUNS = [
    ("1000", 1),
    ("  42", 5),
    ("$1F", 7),
    ("1", 11),
    ("-12", 2),
    ("200001", 4294967295),
    ("100000", 0),
    ("16777259", 8),
]


@pytest.mark.parametrize("n_text, seed", RUNS)
def test_run_is_the_batch_front_ends_run(cli_report, n_text, seed):
    want, picture, colour_picture = cli_report(n_text, seed)
    got = mcarea.run(n_text, seed=seed, colour=True)
    assert (got.n_text, got.n, got.m, got.s_text, got.seed, got.cells_hit) == (
        want["N"], want["N_value"], want["M"], want["S"], want["seed"], want["cells_hit"])
    # JSON's -0 reads as an integer; the sign of S is in its text.
    assert got.s == want["S_value"] and math.copysign(1, got.s) == (-1 if got.s_text[0] == "-" else 1)
    assert got.standard_error == want["standard_error"]
    assert got.ci95 == (None if want["ci95_low"] is None else (want["ci95_low"], want["ci95_high"]))
    assert got.deviation == want["deviation"]
    assert got.picture.dtype == np.uint8 and got.picture.shape == (200, 200)
    assert np.array_equal(got.picture, picture)
    assert got.colour_picture.shape == (200, 200, 3)
    assert np.array_equal(got.colour_picture, colour_picture)


def test_a_results_arrays_are_read_only():
    got = mcarea.run(1000, seed=1, checkpoints=True, colour=True)
    for array in (got.picture, got.colour_picture, got.checkpoints):
        with pytest.raises(ValueError, match="read-only"):
            array[0] = array[1]
    with pytest.raises(mcarea.EInvalidOp) as raised:
        mcarea.run(0, seed=1)
    with pytest.raises(ValueError, match="read-only"):
        raised.value.result.picture[0, 0] = 7
    mine = got.picture.copy()
    mine[0, 0] = 7
    assert got.picture[0, 0] != 7


def test_an_int_is_read_as_its_decimal_text():
    assert mcarea.run(1000, seed=1).s_text == mcarea.run("1000", seed=1).s_text == "1.044"
    assert mcarea.run(np.int64(1000), seed=np.uint32(1)).n_text == "1000"
    assert mcarea.run(-(2**31), seed=1).s_text == "-0"
    # An int out of N's range is the caller's error; the same number as a text is the window's.
    with pytest.raises(ValueError, match=r"^n must lie in -2147483648 \.\.\. 2147483647, not 2147483648$"):
        mcarea.run(2**31, seed=1)
    with pytest.raises(mcarea.EConvertError, match=r'^"2147483648" is an invalid integer\.$'):
        mcarea.run("2147483648", seed=1)


@pytest.mark.parametrize(
    "n_text, error, message",
    [
        ("abc", mcarea.EConvertError, '"abc" is an invalid integer.'),
        ("", mcarea.EConvertError, '"" is an invalid integer.'),
        ("42 ", mcarea.EConvertError, '"42 " is an invalid integer.'),
        ("2147483648", mcarea.EConvertError, '"2147483648" is an invalid integer.'),
        ("0", mcarea.EInvalidOp, "Invalid floating point operation."),
        ("-0", mcarea.EInvalidOp, "Invalid floating point operation."),
        ("$0", mcarea.EInvalidOp, "Invalid floating point operation."),
    ],
)
def test_errors_carry_the_class_the_message_and_the_picture_left(cli_report, n_text, error,
                                                                 message):
    want, picture, _ = cli_report(n_text, 9)
    assert (want["error"]["class"], want["error"]["message"]) == (error.__name__, message)
    with pytest.raises(error) as raised:
        mcarea.run(n_text, seed=9)
    assert str(raised.value) == message and raised.value.class_name == error.__name__
    left = raised.value.result
    assert left.n_text == n_text and left.s is None and left.s_text is None
    assert (left.n, left.m) == (want["N_value"], want["M"])
    # Cleared to white for a text that is no number; the outline without dots for N = 0.
    assert np.array_equal(left.picture, picture)
    assert (left.picture == 0).any() == (error is mcarea.EInvalidOp)


def test_the_exceptions_are_the_python_classes_a_caller_expects():
    assert issubclass(mcarea.EConvertError, ValueError)
    assert issubclass(mcarea.EInvalidOp, ArithmeticError)
    import pickle
    with pytest.raises(mcarea.EInvalidOp) as raised:
        mcarea.run(0, seed=1)
    copy = pickle.loads(pickle.dumps(raised.value))
    assert type(copy) is mcarea.EInvalidOp and copy.message == raised.value.message
    assert np.array_equal(copy.result.picture, raised.value.result.picture)


@pytest.mark.parametrize(
    "kwargs, error",
    [
        ({"n": 1.5}, TypeError),
        ({"n": True}, TypeError),
        ({"n": np.bool_(True)}, TypeError),
        ({"n": np.float64(10)}, TypeError),
        ({"n": 2**64}, ValueError),
        ({"n": -(2**31) - 1}, ValueError),
        ({"n": b"10"}, TypeError),
        ({"n": None}, TypeError),
        ({"n": 10, "seed": -1}, ValueError),
        ({"n": 10, "seed": 2**32}, ValueError),
        ({"n": 10, "seed": 1.0}, TypeError),
        ({"n": 10, "seed": "1"}, TypeError),
        ({"n": 10, "seed": np.bool_(False)}, TypeError),
        ({"n": 10, "seed": 2**64}, ValueError),
        ({"n": 10, "threads": 0}, ValueError),
        ({"n": 10, "threads": 257}, ValueError),
        ({"n": 10, "threads": 2.0}, TypeError),
        ({"n": 10, "threads": True}, TypeError),
        ({"n": 10, "separator": ""}, ValueError),
        ({"n": 10, "separator": ".,"}, ValueError),
        ({"n": 10, "separator": 1}, TypeError),
    ],
)
def test_arguments_of_the_wrong_type_or_range(kwargs, error):
    n = kwargs.pop("n")
    with pytest.raises(error):
        mcarea.run(n, **kwargs)


def test_seed_and_separator_extremes():
    assert mcarea.run(10, seed=0).seed == 0 and mcarea.run(10, seed=2**32 - 1).seed == 2**32 - 1
    assert mcarea.run(3, seed=1, separator=",").s_text in ("0", "0,66666666666666",
                                                           "1,33333333333333", "2")
    # A separator from bytes that are not UTF-8 comes back as it went, as for float_to_str.
    text = mcarea.run(1000, seed=1, separator="\udcff").s_text
    assert text == "1\udcff044" == mcarea.float_to_str(1.044, "\udcff")
    unseeded = mcarea.run(100)
    assert mcarea.run(100, seed=unseeded.seed).m == unseeded.m


def test_checkpoints_are_the_trace_of_the_batch_front_end(cli, tmp_path):
    trace = tmp_path / "trace.csv"
    cli("--seed", "5", "--trace", str(trace), "--", "100000")
    rows = np.genfromtxt(trace, delimiter=",", names=True)
    got = mcarea.run(100000, seed=5, checkpoints=True).checkpoints
    assert got.dtype == mcarea.CHECKPOINT_DTYPE
    assert list(got["n"]) == [1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000,
                              20000, 50000, 100000]
    for name in ("n", "M", "S", "standard_error", "ci95_low", "ci95_high", "deviation"):
        assert np.array_equal(got[name], rows[name]), name
    assert len(mcarea.run(-5, seed=1, checkpoints=True).checkpoints) == 0
    assert mcarea.run(1000, seed=1).checkpoints is None


def test_results_are_the_same_for_every_number_of_threads():
    n = 2**24 + 3  # enough points for eight workers
    runs = {k: mcarea.run(n, seed=12, threads=k) for k in (1, 2, 3, 8)}
    for k, r in runs.items():
        assert r.threads == k
        assert (r.m, r.s_text, r.cells_hit) == (runs[1].m, runs[1].s_text, runs[1].cells_hit)
        assert np.array_equal(r.picture, runs[1].picture)


def test_the_gil_is_released_during_a_run():
    # While one thread samples 2^31 - 1 points, this one keeps running Python: with the GIL
    # held it would stand still for the whole run.
    took = []
    runner = threading.Thread(
        target=lambda: took.append(timed(lambda: mcarea.run(2**31 - 1, seed=1, threads=1))))
    last = time.perf_counter()
    longest_gap = 0.0
    runner.start()
    while runner.is_alive():
        now = time.perf_counter()
        longest_gap = max(longest_gap, now - last)
        last = now
    runner.join()
    assert longest_gap < took[0] / 4, (longest_gap, took[0])


def test_runs_in_parallel_threads_are_the_runs_made_one_by_one():
    seeds = range(20, 26)
    n = 2**22 + 5
    alone = {s: mcarea.run(n, seed=s, threads=2) for s in seeds}
    together = {}
    runners = [threading.Thread(target=lambda s=s: together.__setitem__(
        s, mcarea.run(n, seed=s, threads=2))) for s in seeds]
    for t in runners:
        t.start()
    for t in runners:
        t.join()
    for s in seeds:
        assert (together[s].m, together[s].cells_hit) == (alone[s].m, alone[s].cells_hit)
        assert np.array_equal(together[s].picture, alone[s].picture)


def timed(call):
    start = time.perf_counter()
    call()
    return time.perf_counter() - start


INTERRUPTED = textwrap.dedent("""
    import os, signal, threading, time
    import mcarea

    def interrupt_after(seconds):
        threading.Timer(seconds, os.kill, (os.getpid(), signal.SIGINT)).start()

    def interrupted(call):
        start = time.perf_counter()
        try:
            call()
        except KeyboardInterrupt:
            return time.perf_counter() - start
        raise SystemExit("not interrupted")

    def timed(call):
        start = time.perf_counter()
        call()
        return time.perf_counter() - start

    # A long run, and a series of short runs (2^20 runs of 1000 points, about a second now that
    # short runs are sampled side by side), each whole and interrupted.
    calls = [lambda: mcarea.run(2**31 - 1, seed=1, threads=1),
             lambda: mcarea.repeat(2**20, 1000, seed=1, threads=1)]
    for call in calls:
        full = min(timed(call) for _ in range(2))
        interrupt_after(0.2)
        print(full, interrupted(call))
    interrupt_after(0.2)
    interrupted(lambda: mcarea.repeat(10**6, 2**31 - 1, seed=1))  # hours, were it not stopped
    print(mcarea.run(1000, seed=1).s_text)
""")


def test_ctrl_c_ends_a_long_run_and_leaves_python_usable():
    done = subprocess.run([sys.executable, "-c", INTERRUPTED], capture_output=True, text=True,
                          timeout=120, env=os.environ)
    assert done.returncode == 0, done.stderr
    *times, after = done.stdout.splitlines()
    for line in times:
        full, stopped = map(float, line.split())
        assert stopped < full / 2, (stopped, full)
    assert after == "1.044"


# The main thread ends while another is inside a call: a daemon thread's long run, its series
# of short runs, its loop of calls; and a series whose Ctrl-C reached the main thread instead.
EXITING = textwrap.dedent("""
    import os, signal, sys, threading, time
    import mcarea

    calls = {
        "run": lambda: mcarea.run(2**31 - 1, seed=1, threads=1),
        "repeat": lambda: mcarea.repeat(10**8, 1, seed=1),
        "loop": lambda: [mcarea.run(100, seed=1) for _ in range(10**8)],
    }
    started = threading.Event()
    def call():
        started.set()
        calls[sys.argv[1]]()
    threading.Thread(target=call, daemon=True).start()
    started.wait()
    time.sleep(0.2)
    if sys.argv[2] == "ctrl-c":
        os.kill(os.getpid(), signal.SIGINT)
        time.sleep(5)
""")


@pytest.mark.parametrize("call, end", [("run", "exit"), ("repeat", "exit"), ("loop", "exit"),
                                       ("repeat", "ctrl-c")])
def test_the_interpreter_ends_cleanly_while_another_thread_is_inside_a_call(call, end):
    done = subprocess.run([sys.executable, "-c", EXITING, call, end], capture_output=True,
                          text=True, timeout=60, env=os.environ)
    if end == "exit":
        assert (done.returncode, done.stderr) == (0, "")
    else:
        # Python ends by the signal itself, as for any KeyboardInterrupt it does not catch.
        assert done.returncode == -signal.SIGINT, done.stderr
        assert done.stderr.rstrip().endswith("KeyboardInterrupt")
