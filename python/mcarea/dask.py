"""Repeated runs spread over a Dask cluster: the same estimates as mcarea.repeat, from many
machines.

>>> from dask.distributed import Client, LocalCluster
>>> import mcarea.dask
>>> client = Client(LocalCluster(host="127.0.0.1", dashboard_address=None))  # or Client(address)
>>> estimates = mcarea.dask.repeat(client, 10**5, 10**6, seed=1)

The seeds seed, seed + 1, ... are cut into chunks of consecutive seeds; each chunk is one task,
mcarea.repeat on a worker, and the chunks' estimates are joined in seed order, so the result
is exactly mcarea.repeat(r, n, seed=seed), whatever the cluster and the chunks. By default the
chunks are sized to the work and the cluster: each task samples for a few seconds at most, and
every worker thread gets several, so that a slow or lost worker costs little and the cluster
stays busy to the end. Every worker needs the module (a wheel or the package python3-mcarea
installed, or PYTHONPATH pointing at a build tree). Errors of the run (EConvertError, EInvalidOp)
come back from the workers as the same exceptions; Ctrl-C or an error cancels the tasks not yet
run.
"""

from __future__ import annotations

from typing import TYPE_CHECKING, Any, List, Optional

import numpy as np

import mcarea

if TYPE_CHECKING:
    from mcarea import _Points

__all__ = ["repeat"]

#: What a task aims at: a few seconds of sampling on one core, and at least this many tasks for
#: each worker thread of the cluster.
TASK_SECONDS = 3.0
TASKS_PER_THREAD = 4
# One core's time for a run of n points, on the safe side: a fixed part (its set-up, under a
# microsecond) and the sampling itself, as measured on a 3 GHz core of 2024 (about 10^9 points
# a second).
_RUN_SECONDS = 1e-6
_POINT_SECONDS = 1e-9


def _chunk(count: int, n: _Points, seed: int, threads: Optional[int]) -> np.ndarray:
    return mcarea.repeat(count, n, seed=seed, threads=threads)


def default_chunk(r: int, n: str, worker_threads: int) -> int:
    """The runs of one task by default for r runs of n points on a cluster of worker_threads
    threads in all: at most TASK_SECONDS of one core's work, and TASKS_PER_THREAD tasks or more
    for each thread where there are runs enough."""
    try:
        points = max(mcarea.str_to_int(n), 0)
    except mcarea.EConvertError:
        points = 0  # the workers raise the error of the text
    by_time = int(TASK_SECONDS / (_RUN_SECONDS + points * _POINT_SECONDS))
    by_spread = -(-r // (TASKS_PER_THREAD * max(worker_threads, 1)))
    return max(1, min(by_time, by_spread))


def repeat(
    client: Any,
    r: int,
    n: _Points,
    *,
    seed: int,
    chunk: Optional[int] = None,
    threads: Optional[int] = 1,
) -> np.ndarray:
    """The estimates of r runs of n points with the seeds seed, seed + 1, ... (mod 2**32),
    computed on the workers of a dask.distributed Client, in tasks of `chunk` runs each.

    r, n and seed are taken as mcarea.repeat takes them. chunk, the runs of one task, is chosen
    without it so that each task samples for a few seconds at most and each worker thread of
    the cluster gets several (default_chunk). threads is each task's worker threads
    (mcarea.repeat's threads; None: one per core of the worker's machine). The default, 1, suits
    workers that each run one task per core, as Dask's do; with one task per machine
    (dask worker --nthreads 1), give None. Returns the float64 array mcarea.repeat(r, n,
    seed=seed) returns.
    """
    # The arguments are checked here, once, before anything is sent.
    count = mcarea._runs(r)
    first = mcarea._seed(seed, required=True)
    mcarea._threads(threads)
    text = mcarea._n_text(n)
    if chunk is None:
        size = default_chunk(count, text, sum(client.nthreads().values()))
    else:
        size = mcarea._integer(chunk, "chunk", 1, mcarea._N_RANGE[1])
    starts = range(0, count, size)
    futures: List[Any] = client.map(
        _chunk,
        [min(size, count - start) for start in starts],
        [text] * len(starts),
        [(first + start) % 2**32 for start in starts],
        [threads] * len(starts),
        pure=False,
    )
    try:
        return np.concatenate(client.gather(futures))
    except BaseException:
        # Ctrl-C or a task's error: the tasks not yet run are dropped, so that the cluster is
        # free again once those running end (seconds, as tasks are sized).
        client.cancel(futures)
        raise
