"""The errors of a run, as Python exceptions of the classes the window reports."""

from __future__ import annotations

from typing import Any


class Error(Exception):
    """An error a run raises: its message is the text the window's error box shows.

    ``result`` is what the run got as far as it went (a :class:`mcarea.Result`, or None for an
    error outside a run, as from :func:`mcarea.str_to_int`): after an error its ``picture`` is
    what the run left.
    """

    def __init__(self, message: str, result: Any = None) -> None:
        super().__init__(message)
        self.message = message
        self.result = result

    @property
    def class_name(self) -> str:
        """The error's class name as the batch front end's report gives it."""
        return type(self).__name__

    def __reduce__(self) -> tuple[Any, ...]:
        # Sent between processes (a cluster's workers) with its result.
        return (type(self), (self.message, self.result))


class EConvertError(Error, ValueError):
    """A text that is not a whole number: '"abc" is an invalid integer.'"""


class EInvalidOp(Error, ArithmeticError):
    """N = 0: S = 0 / 0 is an "Invalid floating point operation."."""


class EInvalidOperation(Error, RuntimeError):
    """The picture's canvas could not be drawn on."""


_CLASSES = {c.__name__: c for c in (EConvertError, EInvalidOp, EInvalidOperation)}


def error_class(name: str) -> type[Error]:
    """The exception class of an error class name (Error itself for an unknown one)."""
    return _CLASSES.get(name, Error)
