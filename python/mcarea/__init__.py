"""mcarea: the Monte Carlo estimate of a triangle's area, exactly as the mcarea window makes it.

The window samples N random points of a 200 x 200 field, draws each as a black pixel, counts
the M points inside the triangle and shows S = 2M/N, whose expected value is 0.9999. This module
makes the very same run from Python, to the last digit of S and the last pixel of the picture,
on every core, with the GIL released:

>>> import mcarea
>>> r = mcarea.run(1000, seed=1)
>>> r.s_text, r.m, r.picture.shape
('1.044', 522, (200, 200))
>>> mcarea.repeat(4, 10000, seed=1)
array([1.0104, 1.0056, 0.9852, 0.9852])

run           one run: S, its text, M, the picture as a NumPy array, the interval of S
repeat        the estimates of runs with the seeds s, s+1, ...
summary       their mean, standard deviation, extremes and the coverage of the intervals
str_to_int    N from a text, as the window's edit box reads it ('$1F', ' 42', ...)
float_to_str  the text of S as the window shows it
mcarea.dask   repeat() spread over a Dask cluster

Errors are exceptions of the window's error classes: EConvertError (a ValueError) for a text
that is not a whole number, EInvalidOp (an ArithmeticError) for N = 0; their message is the
window's ('"abc" is an invalid integer.') and their ``result`` what the run left. Ctrl-C ends
a long run within a fraction of a second (KeyboardInterrupt).
"""

from __future__ import annotations

import dataclasses as _dataclasses
import operator as _operator
import sys as _sys
from typing import TYPE_CHECKING

from ._errors import EConvertError, EInvalidOp, EInvalidOperation, Error, error_class


def _import_failure(what: str) -> ImportError:
    return ImportError(f"mcarea cannot be imported by this Python, {_sys.version.split()[0]} at "
                       f"{_sys.executable}: {what}")


try:
    import numpy as _np
except ImportError as _cause:
    raise _import_failure(
        "it needs NumPy, which this interpreter lacks. Install NumPy for it, or use the Python "
        "the module was built for (Debian's /usr/bin/python3 with python3-numpy)"
    ) from _cause
try:
    from . import _mcarea
except ImportError as _cause:
    import pathlib as _pathlib
    import re as _re

    _built = sorted(
        f"{m.group(1)[0]}.{m.group(1)[1:]}"
        for f in _pathlib.Path(__file__).parent.glob("_mcarea.*")
        for m in [_re.match(r"_mcarea\.cpython-(\d+)", f.name)]
        if m
    )
    if not _built or f"{_sys.version_info[0]}.{_sys.version_info[1]}" in _built:
        raise
    raise _import_failure(
        f"its compiled part is for Python {', '.join(_built)}. Use that interpreter, or build "
        "the module for this one (cmake -DPython_EXECUTABLE=..., or pip wheel . with it)"
    ) from _cause

if TYPE_CHECKING:
    from typing import Optional, Sequence, Tuple, Union

    _Points = Union[int, str]

__all__ = [
    "run",
    "repeat",
    "summary",
    "str_to_int",
    "float_to_str",
    "Result",
    "Summary",
    "Error",
    "EConvertError",
    "EInvalidOp",
    "EInvalidOperation",
    "EXPECTED_ESTIMATE",
    "MAX_THREADS",
    "CHECKPOINT_DTYPE",
    "__version__",
]

#: The version of the package, the one its metadata and mcarea-cli --version give.
__version__: str = _mcarea.__version__


def __dir__() -> list:
    # The API, not the names the module itself uses; submodules loaded (mcarea.dask) besides.
    loaded = [name for name in ("dask",) if f"{__name__}.{name}" in _sys.modules]
    return sorted(__all__ + loaded + ["__doc__", "__file__", "__name__", "__path__"])

#: The expected value of S: 9999 of the 20000 cells a point can fall in count.
EXPECTED_ESTIMATE: float = _mcarea.EXPECTED_ESTIMATE
#: The most worker threads a run may use.
MAX_THREADS: int = _mcarea.MAX_THREADS
#: The fields of Result.checkpoints: n points, M hits among them, S = 2M/n, its standard
#: error, the ends of its 95% Wilson score interval and its deviation from 0.9999.
CHECKPOINT_DTYPE: _np.dtype = _mcarea.CHECKPOINT_DTYPE

@_dataclasses.dataclass(frozen=True, eq=False)
class Result:
    """One run, as far as it went; what it did not reach is None.

    n_text          the text read for N
    n, m            N and the hits M (m from the moment N was read)
    s, s_text       S = 2M/N as a float, and as the window shows it
    seed            the seed the run drew from
    threads         the worker threads that sampled
    cells_hit       the distinct cells of the 20000 that hold a dot
    standard_error  of S; ci95 the 95% Wilson score interval (low, high); deviation S - 0.9999
                    (these three for N >= 1 only)
    picture         200 x 200 numpy.uint8, 0 black, 255 white: the picture the run left,
                    the one mcarea-cli --picture writes (after an error too)
    checkpoints     with checkpoints=True: a structured array (CHECKPOINT_DTYPE) at n = 1, 2, 5,
                    10, 20, 50, ... below N and at N
    colour_picture  with colour=True: 200 x 200 x 3 numpy.uint8 RGB, the dots of counted cells
                    blue (0, 114, 178), the others orange (230, 159, 0), the outline black
    seconds         the run's wall time

    The arrays are read-only, as the Result itself: array.copy() gives one to change.
    """

    n_text: str
    n: Optional[int]
    m: Optional[int]
    s: Optional[float]
    s_text: Optional[str]
    seed: Optional[int]
    threads: int
    cells_hit: Optional[int]
    standard_error: Optional[float]
    ci95: Optional[Tuple[float, float]]
    deviation: Optional[float]
    picture: Optional[_np.ndarray]
    checkpoints: Optional[_np.ndarray]
    colour_picture: Optional[_np.ndarray]
    seconds: float

    def __repr__(self) -> str:
        return (
            f"Result(n_text={self.n_text!r}, n={self.n}, m={self.m}, s_text={self.s_text!r}, "
            f"seed={self.seed}, threads={self.threads})"
        )


@_dataclasses.dataclass(frozen=True)
class Summary:
    """The spread of the estimates of repeated runs.

    runs                the number of runs
    mean, standard_deviation (with runs - 1; 0 for one run), minimum, maximum   of their S
    expected_sd         the spread the counting rule implies for runs of n points,
                        2 sqrt(p (1 - p) / n) with p = 9999/20000, beside the observed one
    coverage            the share of runs whose 95% interval holds 0.9999
    """

    runs: int
    mean: float
    standard_deviation: float
    expected_sd: float
    minimum: float
    maximum: float
    coverage: float


# The range of an int for N: the 32-bit integer the window reads N as.
_N_RANGE = (-_mcarea.MAX_POINTS - 1, _mcarea.MAX_POINTS)


def _integer(value: object, name: str, low: int, high: int) -> int:
    """The one rule for every integer argument: what operator.index takes (int, NumPy's
    integers), but no bool, which is a flag rather than a count; within low ... high."""
    if isinstance(value, (bool, _np.bool_)):
        raise TypeError(f"{name} must be an int, not {type(value).__name__}")
    try:
        number = _operator.index(value)
    except TypeError:
        raise TypeError(f"{name} must be an int, not {type(value).__name__}") from None
    if not low <= number <= high:
        raise ValueError(f"{name} must lie in {low} ... {high}, not {number}")
    return number


def _n_text(n: object) -> str:
    # A text is read as the window reads its edit box, and keeps its messages; an int is N.
    if isinstance(n, str):
        return n
    if isinstance(n, (bytes, bytearray, float)) or n is None:
        raise TypeError(f"n must be an int or a str, not {type(n).__name__}")
    return str(_integer(n, "n", *_N_RANGE))


def _seed(seed: object, required: bool) -> Optional[int]:
    if seed is None and not required:
        return None
    return _integer(seed, "seed", 0, 2**32 - 1)


def _threads(threads: object) -> int:
    return 0 if threads is None else _integer(threads, "threads", 1, MAX_THREADS)


def _runs(r: object) -> int:
    return _integer(r, "r", 1, _N_RANGE[1])


def _separator(separator: object) -> Optional[str]:
    if separator is None:
        return None
    if not isinstance(separator, str):
        raise TypeError(f"separator must be a str, not {type(separator).__name__}")
    if len(separator) != 1:
        raise ValueError(f"separator must be one character, not {separator!r}")
    return separator


def _result(fields: dict) -> Result:
    error = fields.pop("error")
    # A Result is frozen, its arrays with it: a picture changed in place would no longer be
    # the run's.
    for name in ("picture", "checkpoints", "colour_picture"):
        if fields[name] is not None:
            fields[name].flags.writeable = False
    result = Result(**fields)
    if error is not None:
        raise error_class(error[0])(error[1], result)
    return result


def run(
    n: _Points,
    *,
    seed: Optional[int] = None,
    threads: Optional[int] = None,
    checkpoints: bool = False,
    colour: bool = False,
    separator: Optional[str] = None,
) -> Result:
    """One estimation run of n points, exactly as the window makes it.

    n           the number of points: an int, or a text read as the window reads its edit box
                (' 42', '$1F', '-12' are numbers; '42 ' is not; at most 255 characters)
    seed        0 ... 2**32 - 1; the same seed gives the same run everywhere (mcarea-cli --seed).
                Without it the seed comes from the system's random source (Result.seed)
    threads     worker threads, 1 ... 256; one per core without it. The result is the same
                for every number of threads
    checkpoints also count the hits at n = 1, 2, 5, 10, ... (Result.checkpoints)
    colour      also give the picture with the counted dots blue and the others orange
    separator   the decimal separator of s_text (one character); the full stop without it

    Returns a Result. Raises EConvertError for a text that is not a whole number, EInvalidOp
    for N = 0 (the exception's result holds what the run left, its picture included),
    TypeError for arguments of the wrong type, ValueError for a seed or threads out of range,
    KeyboardInterrupt when Ctrl-C ends the run (a run in the main thread: Python handles its
    signals there). A negative N draws nothing and gives S = -0. The GIL is released while the
    points are sampled, so runs in several Python threads go on at once.
    """
    fields = _mcarea._run(
        _n_text(n),
        _seed(seed, required=False),
        _threads(threads),
        bool(checkpoints),
        bool(colour),
        _separator(separator),
    )
    return _result(fields)


def repeat(r: int, n: _Points, *, seed: int, threads: Optional[int] = None) -> _np.ndarray:
    """The estimates S of r runs of n points with the seeds seed, seed + 1, ... (mod 2**32).

    Each is exactly run(n, seed=seed + i).s; the runs are spread over the worker threads
    (threads, 1 ... 256; one per core without it), and the result is the same for every number.
    Returns a float64 array of r values (for N < 0 every one is -0.0). r is at least 1.
    Raises as run() does: EConvertError, EInvalidOp (N = 0), TypeError, ValueError,
    KeyboardInterrupt.
    """
    count = _runs(r)
    estimates, error = _mcarea._repeat(count, _n_text(n), _seed(seed, required=True),
                                       _threads(threads))
    if error is not None:
        raise error_class(error[0])(error[1], None)
    return estimates


def summary(estimates_or_result: Union[Result, Sequence[float], _np.ndarray],
            n: Optional[int] = None) -> Summary:
    """The summary of repeated runs: their number, the mean, standard deviation, minimum and
    maximum of their estimates, the standard deviation the counting rule implies for runs of n
    points, and the share of runs whose 95% interval holds 0.9999.

    Give the Result of one run, or the estimates of runs of n points each (as repeat() returns
    them) together with that n. Raises ValueError for n < 1, for no estimates at all and for a
    value that is no estimate 2M/n of a run of n points.
    """
    if isinstance(estimates_or_result, Result):
        result = estimates_or_result
        if result.n is None or result.m is None or result.n < 1:
            raise ValueError("a summary needs runs of at least one point")
        hits = _np.array([result.m], dtype=_np.int32)
        points = result.n
    else:
        if n is None:
            raise TypeError("summary() of estimates needs n, the points of each run")
        points = _integer(n, "n", 1, _N_RANGE[1])
        values = _np.ascontiguousarray(estimates_or_result, dtype=_np.float64).ravel()
        if values.size == 0:
            raise ValueError("a summary needs at least one estimate")
        hits = _mcarea._hits_of(values, points)
    return Summary(*_mcarea._summary(hits, points))


def str_to_int(text: str) -> int:
    """N from a text, as the window's edit box reads it: blanks (space, tab) before it, a sign,
    a radix prefix ($, x, 0x for 16, % for 2, & for 8), digits, nothing after them.

    >>> str_to_int(' $1F'), str_to_int('-0'), str_to_int('$FFFFFFFF')
    (31, 0, -1)

    Raises EConvertError ('"1.5" is an invalid integer.') for any other text, TypeError for a
    value that is no str.
    """
    if not isinstance(text, str):
        raise TypeError(f"text must be a str, not {type(text).__name__}")
    return _mcarea.str_to_int(text)


def float_to_str(value: float, separator: Optional[str] = None) -> str:
    """The text of a value as the window shows S: at most 14 decimals, cut rather than rounded
    at the last, no trailing zeros, the exponent form below 0.00001 (2E-9).

    >>> float_to_str(2 / 3), float_to_str(0.5, ','), float_to_str(-0.0)
    ('0.66666666666666', '0,5', '-0')

    separator is the decimal separator (one character), the full stop without it. The value is
    taken exactly as the float it is; a run's own text, from S in 80-bit precision, is
    Result.s_text. Raises ValueError for a value that is not finite or not below 10**15 in
    magnitude.
    """
    if isinstance(value, bool) or not isinstance(value, (int, float, _np.floating, _np.integer)):
        raise TypeError(f"value must be a float, not {type(value).__name__}")
    number = float(value)
    if not _np.isfinite(number) or abs(number) >= 1e15:
        raise ValueError(f"float_to_str needs a finite value below 10**15 in magnitude, not {number}")
    return _mcarea.float_to_str(number, _separator(separator) or ".")
