"""Repeated runs spread over a Dask cluster: the same estimates as mcarea.repeat, from many
machines.

>>> from dask.distributed import Client
>>> import mcarea.dask
>>> client = Client(address)   # the scheduler's, as `dask scheduler` prints it; or LocalCluster()
>>> estimates = mcarea.dask.repeat(client, 10**6, 2**31 - 1, seed=1)

The seeds seed, seed + 1, ... are cut into chunks of consecutive seeds; each chunk is one task,
mcarea.repeat on a worker, and the chunks' estimates are joined in seed order, so the result
is exactly mcarea.repeat(r, n, seed=seed), whatever the cluster. Every worker needs the module
(the package python3-mcarea, or PYTHONPATH pointing at a build tree). Errors of the run
(EConvertError, EInvalidOp) come back from the workers as the same exceptions.
"""

from __future__ import annotations

from typing import Any, List, Optional

import numpy as np

import mcarea

__all__ = ["repeat"]


def _chunk(count: int, n: mcarea.Points, seed: int, threads: Optional[int]) -> np.ndarray:
    return mcarea.repeat(count, n, seed=seed, threads=threads)


def repeat(
    client: Any,
    r: int,
    n: mcarea.Points,
    *,
    seed: int,
    chunk: int = 10_000,
    threads: Optional[int] = 1,
) -> np.ndarray:
    """The estimates of r runs of n points with the seeds seed, seed + 1, ... (mod 2**32),
    computed on the workers of a dask.distributed Client, in tasks of `chunk` runs each.

    threads is each task's worker threads (mcarea.repeat's threads; None: one per core of the
    worker's machine). The default, 1, suits workers that each run one task per core, as
    Dask's do; with one task per machine (nthreads=1), give None. Returns the float64 array
    mcarea.repeat(r, n, seed=seed) returns.
    """
    # The arguments are checked here, once, before anything is sent.
    if isinstance(r, bool) or not isinstance(r, int) or isinstance(chunk, bool) or not isinstance(chunk, int):
        raise TypeError("r and chunk must be ints")
    if r < 1 or chunk < 1:
        raise ValueError(f"r and chunk must be at least 1, not {r} and {chunk}")
    first = mcarea._seed(seed, required=True)
    mcarea._threads(threads)
    text = mcarea._n_text(n)
    starts = range(0, r, chunk)
    futures: List[Any] = client.map(
        _chunk,
        [min(chunk, r - start) for start in starts],
        [text] * len(starts),
        [(first + start) % 2**32 for start in starts],
        [threads] * len(starts),
        pure=False,
    )
    return np.concatenate(client.gather(futures))
