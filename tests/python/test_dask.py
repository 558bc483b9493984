"""Repeated runs on a Dask cluster of two worker processes: the same array as mcarea.repeat."""

import os
import subprocess
import sys
import textwrap

import pytest

distributed = pytest.importorskip("distributed")

import numpy as np  # noqa: E402

import mcarea  # noqa: E402
import mcarea.dask  # noqa: E402


@pytest.fixture(scope="module")
def client():
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  host="127.0.0.1", dashboard_address=None) as cluster:
        with distributed.Client(cluster) as client:
            yield client


def test_a_cluster_gives_the_estimates_of_repeat(client):
    assert len(client.scheduler_info()["workers"]) == 2
    # Chunks that do not divide the runs, seeds that wrap past 2^32 - 1.
    want = mcarea.repeat(1003, 5000, seed=2**32 - 500)
    got = mcarea.dask.repeat(client, 1003, 5000, seed=2**32 - 500, chunk=100)
    assert np.array_equal(got, want)
    assert np.array_equal(mcarea.dask.repeat(client, 3, "$1388", seed=1), mcarea.repeat(3, 5000, seed=1))


def test_a_default_repeat_gives_each_worker_several_short_tasks(client):
    with distributed.get_task_stream(client) as stream:
        got = mcarea.dask.repeat(client, 1003, np.int64(5000), seed=np.uint32(7))
    assert np.array_equal(got, mcarea.repeat(1003, 5000, seed=7))
    tasks = [t for t in stream.data if t["key"].startswith("_chunk")]
    assert len(tasks) == mcarea.dask.TASKS_PER_THREAD * 2
    assert {t["worker"] for t in tasks} == set(client.scheduler_info()["workers"])
    # Runs long enough to be cut by time: about a few seconds of one core's work a task, so
    # README's 10^6 runs of 2^31 - 1 points become a task for each run, not hours-long ones.
    assert mcarea.dask.default_chunk(10**6, str(2**31 - 1), 100) == 1
    assert mcarea.dask.default_chunk(1, "abc", 2) == 1


def test_a_workers_error_comes_back_as_the_runs_exception(client):
    with pytest.raises(mcarea.EConvertError, match=r'^"abc" is an invalid integer\.$'):
        mcarea.dask.repeat(client, 10, "abc", seed=1, chunk=3)
    with pytest.raises(mcarea.EInvalidOp):
        mcarea.dask.repeat(client, 10, 0, seed=1, chunk=3)
    # The arguments are those of mcarea.repeat, checked before anything is sent.
    for args, kwargs, error in [
        ((10, 100), {"seed": 1, "chunk": 0}, ValueError),
        ((10, 100), {"seed": 1, "chunk": True}, TypeError),
        ((2**63, 100), {"seed": 1}, ValueError),
        ((np.bool_(True), 100), {"seed": 1}, TypeError),
        ((10, 2**31), {"seed": 1}, ValueError),
        ((10, 100), {"seed": 1, "threads": 0}, ValueError),
    ]:
        with pytest.raises(error):
            mcarea.dask.repeat(client, *args, **kwargs)


INTERRUPTED = textwrap.dedent("""
    import os, signal, threading
    import distributed
    import mcarea, mcarea.dask

    if __name__ == "__main__":
        with distributed.LocalCluster(n_workers=2, threads_per_worker=1, host="127.0.0.1",
                                      dashboard_address=None) as cluster:
            with distributed.Client(cluster) as client:
                threading.Timer(1, os.kill, (os.getpid(), signal.SIGINT)).start()
                try:
                    mcarea.dask.repeat(client, 400, 2**28, seed=1)  # 37 tasks, a minute on two
                except KeyboardInterrupt:
                    print("interrupted")
                print(list(mcarea.dask.repeat(client, 2, 1000, seed=1)))
""")


def test_ctrl_c_frees_the_cluster_for_the_next_call(tmp_path):
    # Were the tasks left queued, the next call would wait behind a minute of them.
    script = tmp_path / "interrupted.py"
    script.write_text(INTERRUPTED)
    done = subprocess.run([sys.executable, str(script)], capture_output=True, text=True,
                          timeout=40, env=os.environ, cwd=tmp_path)
    assert done.returncode == 0, done.stderr
    assert done.stdout.splitlines() == ["interrupted", str(list(mcarea.repeat(2, 1000, seed=1)))]
