"""Repeated runs on a Dask cluster of two worker processes: the same array as mcarea.repeat."""

import pytest

distributed = pytest.importorskip("distributed")

import numpy as np  # noqa: E402

import mcarea  # noqa: E402
import mcarea.dask  # noqa: E402


@pytest.fixture(scope="module")
def client():
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster:
        with distributed.Client(cluster) as client:
            yield client


def test_a_cluster_gives_the_estimates_of_repeat(client):
    assert len(client.scheduler_info()["workers"]) == 2
    # Chunks that do not divide the runs, seeds that wrap past 2^32 - 1.
    want = mcarea.repeat(1003, 5000, seed=2**32 - 500)
    got = mcarea.dask.repeat(client, 1003, 5000, seed=2**32 - 500, chunk=100)
    assert np.array_equal(got, want)
    assert np.array_equal(mcarea.dask.repeat(client, 3, "$1388", seed=1), mcarea.repeat(3, 5000, seed=1))


def test_a_workers_error_comes_back_as_the_runs_exception(client):
    with pytest.raises(mcarea.EConvertError, match=r'^"abc" is an invalid integer\.$'):
        mcarea.dask.repeat(client, 10, "abc", seed=1, chunk=3)
    with pytest.raises(mcarea.EInvalidOp):
        mcarea.dask.repeat(client, 10, 0, seed=1, chunk=3)
    with pytest.raises(ValueError):
        mcarea.dask.repeat(client, 10, 100, seed=1, chunk=0)
