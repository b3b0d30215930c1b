# The types of korvalab.capture, for type checkers.
from collections.abc import Iterable, Iterator, KeysView
from typing import Any, Literal, Optional, Union

import numpy
import numpy.typing

from korvalab import Board

_Array = numpy.typing.NDArray[Any]  # "t" float64, the counts int32
_Trigger = Union[tuple[str, float, Literal["rising", "falling"]], tuple[str, float, Literal["rising", "falling"], float]]

class _Arrays:
    def __getitem__(self, name: str) -> _Array: ...
    def __contains__(self, name: object) -> bool: ...
    def __iter__(self) -> Iterator[str]: ...
    def __len__(self) -> int: ...
    def keys(self) -> KeysView[str]: ...
    def volts(self, name: str) -> numpy.typing.NDArray[numpy.float64]: ...

class Capture(_Arrays):
    inputs: list[str]
    missed: int
    rate: float
    triggered: bool
    no_answer: bool
    interrupted: bool

class Sweep(_Arrays):
    output: str
    inputs: list[str]
    no_answer: bool
    interrupted: bool

def board_capture(self: Board, inputs: Union[str, Iterable[str]], rate: Union[float, Literal["max"]],
                  count: Optional[int] = None, duration: Optional[float] = None, trigger: Optional[_Trigger] = None,
                  pre: int = 0, step: Optional[tuple[str, int]] = None) -> Capture: ...
def board_sweep(self: Board, output: str, values: Iterable[int], settle: float, inputs: Union[str, Iterable[str]]) -> Sweep: ...
