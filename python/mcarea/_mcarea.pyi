# The compiled part of mcarea; the package's own functions check every argument first.
from typing import Any, Dict, Optional, Tuple

import numpy as np

__version__: str
EXPECTED_ESTIMATE: float
MAX_POINTS: int
MAX_THREADS: int
MAX_REPEATS: int
CHECKPOINT_DTYPE: np.dtype

def str_to_int(text: str) -> int: ...
def float_to_str(value: float, separator: str) -> str: ...
def _run(
    n_text: str,
    seed: Optional[int],
    threads: int,
    checkpoints: bool,
    colour: bool,
    separator: Optional[str],
) -> Dict[str, Any]: ...
def _repeat(
    runs: int, n_text: str, seed: int, threads: int
) -> Tuple[Optional[np.ndarray], Optional[Tuple[str, str]]]: ...
def _hits_of(estimates: np.ndarray, n: int) -> np.ndarray: ...
def _summary(hits: np.ndarray, n: int) -> Tuple[int, float, float, float, float, float, float]: ...
