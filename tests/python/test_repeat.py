"""Repeated runs and their summary against separate runs and the batch front end's --repeat."""

import json
import math

import numpy as np
import pytest

import mcarea


def test_repeat_gives_the_separate_runs_estimates_and_the_front_ends(cli):
    got = mcarea.repeat(40, 10000, seed=1)
    assert got.dtype == np.float64 and got.shape == (40,)
    assert list(got) == [mcarea.run(10000, seed=s).s for s in range(1, 41)]
    _, out = cli("--json", "--seed", "1", "--repeat", "40", "--", "10000")
    lines = [json.loads(line) for line in out.splitlines()]
    assert list(got) == [line["S_value"] for line in lines[:-1]]

    want = lines[-1]["summary"]
    s = mcarea.summary(got, 10000)
    assert (s.runs, s.mean, s.standard_deviation, s.expected_sd, s.minimum, s.maximum,
            s.coverage) == (want["runs"], want["mean"], want["standard_deviation"],
                            want["expected_sd"], want["minimum"], want["maximum"],
                            want["coverage"])


def test_seeds_go_on_modulo_2_to_the_32():
    got = mcarea.repeat(np.int64(4), "$3E8", seed=np.uint32(2**32 - 2))
    assert list(got) == [mcarea.run(1000, seed=s).s for s in (2**32 - 2, 2**32 - 1, 0, 1)]


def test_repeat_is_the_same_for_every_number_of_threads():
    one = mcarea.repeat(64, 20001, seed=77, threads=1)
    for k in (2, 5, 16):
        assert np.array_equal(mcarea.repeat(64, 20001, seed=77, threads=k), one)
    # Fewer runs than workers: each run is shared between them.
    few = mcarea.repeat(2, 2**23, seed=3, threads=8)
    assert list(few) == [mcarea.run(2**23, seed=s, threads=1).s for s in (3, 4)]


def test_repeat_of_no_points_and_its_errors():
    negative = mcarea.repeat(3, -7, seed=1)
    assert list(negative) == [0.0] * 3 and all(math.copysign(1, v) < 0 for v in negative)
    with pytest.raises(mcarea.EInvalidOp, match=r"^Invalid floating point operation\.$"):
        mcarea.repeat(3, 0, seed=1)
    with pytest.raises(mcarea.EConvertError, match=r'^"1 000" is an invalid integer\.$'):
        mcarea.repeat(3, "1 000", seed=1)
    for call, error in [
        (lambda: mcarea.repeat(0, 10, seed=1), ValueError),
        (lambda: mcarea.repeat(2**63, 10, seed=1), ValueError),
        (lambda: mcarea.repeat(np.bool_(True), 10, seed=1), TypeError),
        (lambda: mcarea.repeat(2.0, 10, seed=1), TypeError),
        (lambda: mcarea.repeat(2, 10), TypeError),  # the seed is not optional
        (lambda: mcarea.repeat(2, 10, seed=None), TypeError),
        (lambda: mcarea.repeat(2, 10, seed=2**32), ValueError),
        (lambda: mcarea.repeat(2, 10, seed=1, threads=0), ValueError),
    ]:
        with pytest.raises(error):
            call()


def test_summary_of_one_run_and_of_estimates_that_are_no_runs_estimates():
    one = mcarea.run(10**6, seed=5)
    s = mcarea.summary(one)
    low, high = one.ci95
    assert (s.runs, s.mean, s.standard_deviation, s.minimum, s.maximum) == (1, one.s, 0, one.s,
                                                                            one.s)
    assert s.coverage == (1.0 if low <= mcarea.EXPECTED_ESTIMATE <= high else 0.0)
    # The spread the counting rule implies depends on n alone: 2 sqrt(p (1 - p) / n).
    assert s.expected_sd == pytest.approx(2 * math.sqrt(0.49995 * 0.50005 / 10**6), rel=1e-15)
    estimates = mcarea.repeat(10, 1000, seed=1)
    assert mcarea.summary(list(estimates), 1000) == mcarea.summary(estimates, 1000)
    for call, error in [
        (lambda: mcarea.summary(estimates), TypeError),  # without n there is no coverage
        (lambda: mcarea.summary(estimates, 999), ValueError),  # not runs of 999 points
        (lambda: mcarea.summary([0.5, float("nan")], 1000), ValueError),
        (lambda: mcarea.summary([], 1000), ValueError),
        (lambda: mcarea.summary(estimates, 0), ValueError),
        (lambda: mcarea.summary(mcarea.run(-3, seed=1)), ValueError),
    ]:
        with pytest.raises(error):
            call()
