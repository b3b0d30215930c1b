"""Fast captures of the board's inputs into numpy arrays: Board.capture() and
Board.sweep() (see their help).

A capture takes samples at a fixed rate, or as fast as the bus goes
(rate="max"), and gives them back as numpy arrays: the times in c["t"] and the
counts of each input in c[name]:

    >>> c = board.capture("v", rate=1000, duration=2)
    >>> c["t"][:3]                  # seconds from the first sample
    array([0.   , 0.001, 0.002])
    >>> c["v"].max(), c.volts("v").max()
    (203, 3.96484375)

It goes through the capture library, which drives the board through the same
bus driver as the board control, so it works on the virtual board, on the
parallel port and on an I2C adapter alike.
"""

import math as _math
import numbers as _numbers
import re as _re

from korvalab import _capture
from korvalab._core import CHANNELS
from korvalab._core import OUTPUTS as _OUTPUTS

__all__ = ["Capture", "Sweep"]


class _Arrays:
    """Named numpy arrays of one length, read as a mapping."""

    __slots__ = ("_arrays",)

    def __getitem__(self, name):
        try:
            return self._arrays[name]
        except KeyError:
            raise KeyError(f"{name!r}: this holds {', '.join(self._arrays)}") from None

    def __contains__(self, name):
        return name in self._arrays

    def __iter__(self):
        return iter(self._arrays)

    def __len__(self):
        return len(next(iter(self._arrays.values())))

    def keys(self):
        return self._arrays.keys()

    def volts(self, name):
        """The counts of name in volts: count * 5 / 256."""
        return self[name] * (5 / 256)


class Capture(_Arrays):
    """The samples of one capture, as numpy arrays.

    c["t"]        the times, float64 seconds from the first sample (from the
                  trigger sample, at 0, with a trigger; those before it are
                  below 0), to the microsecond
    c[name]       the counts (0 to 255) of input name, one per time, int32
    c.volts(name) the same in volts, float64
    c.inputs      the names captured, in order; c.keys() is "t" and them
    c.missed      grid points the capture could not keep up with (a paced
                  capture): skipped and counted, never filled in
    c.rate        the rate asked for, or the one reached with rate="max"
    c.triggered   whether the trigger came (always False without one)
    c.no_answer   True when a converter did not answer: its 255s are no data
    c.interrupted True when Ctrl-C ended the capture: it holds the samples
                  taken until then
    """

    __slots__ = ("inputs", "missed", "rate", "triggered", "no_answer", "interrupted")

    def __init__(self, inputs, result):
        self.inputs = list(inputs)
        self._arrays = {"t": result["t"], **dict(zip(self.inputs, result["counts"]))}
        self.missed = result["missed"]
        self.rate = result["rate"]
        self.triggered = result["triggered"]
        self.no_answer = result["no_answer"]
        self.interrupted = result["interrupted"]

    def __repr__(self):
        return (f"<korvalab.Capture {len(self)} samples of {', '.join(self.inputs)}, missed {self.missed}"
                f"{', interrupted' if self.interrupted else ''}>")


class Sweep(_Arrays):
    """The readings of a sweep: s[output] the values set, s[name] the counts
    of each input read at each value (int32 arrays of one length), s.volts(name)
    and s.volts(output) the same in volts, s.no_answer as in a Capture;
    s.interrupted True when Ctrl-C ended it: it holds the steps read until then."""

    __slots__ = ("output", "inputs", "no_answer", "interrupted")

    def __init__(self, output, inputs, result):
        self.output = output
        self.inputs = list(inputs)
        self._arrays = {output: result["values"], **dict(zip(self.inputs, result["counts"]))}
        self.no_answer = result["no_answer"]
        self.interrupted = result["interrupted"]

    def __repr__(self):
        return (f"<korvalab.Sweep of {self.output}, {len(self)} steps, reading {', '.join(self.inputs)}"
                f"{', interrupted' if self.interrupted else ''}>")


def _whole(value, what, low, high=None):
    """A whole number from low (to high) for what, refused as the module refuses
    2.5 elsewhere: a float or a bool is a ValueError, a non-number a TypeError."""
    span = f"from {low} to {high}" if high is not None else f"{low} or more"
    if isinstance(value, (bool, float)) or not isinstance(value, _numbers.Integral):
        if isinstance(value, _numbers.Real):
            raise ValueError(f"{what} must be a whole number {span}, not {value!r}")
        raise TypeError(f"{what} must be a whole number {span}, not {type(value).__name__} {value!r}")
    if value < low or (high is not None and value > high):
        raise ValueError(f"{what} must be a whole number {span}, not {value!r}")
    return int(value)


def _names(inputs):
    names = [inputs] if isinstance(inputs, str) else list(inputs)
    for name in names:
        if name not in CHANNELS:
            raise ValueError(f"no input named {name!r}: the inputs are {', '.join(CHANNELS)}")
    return names


def _port(board):
    """The board's port address as a number (the control gives it as text, '&H378')."""
    text = board.port.strip()
    match = _re.fullmatch(r"&[Hh]([0-9A-Fa-f]+)", text)
    return int(match.group(1), 16) if match else int(text)


def _trigger(trigger, names, pre):
    if trigger is None:
        if pre:
            raise ValueError("pre counts samples before a trigger: give trigger too")
        return None
    if len(trigger) not in (3, 4):
        raise ValueError("trigger is (name, level, 'rising' or 'falling'), or with a time-out in seconds after them")
    name, level, edge = trigger[:3]
    timeout = trigger[3] if len(trigger) == 4 else 0.0
    if name not in names:
        raise ValueError(f"the trigger's input {name!r} must be one of those captured")
    if edge not in ("rising", "falling"):
        raise ValueError(f"a trigger's edge is 'rising' or 'falling', not {edge!r}")
    if not 0 <= level <= 255:
        raise ValueError(f"a trigger level is a count from 0 to 255, not {level!r}")
    return (CHANNELS.index(name), float(level), edge == "rising", _whole(pre, "pre", 0), float(timeout or 0.0))


def _steps(step):
    if step is None:
        return []
    output, value = step
    if output not in _OUTPUTS:
        raise ValueError(f"no output named {output!r}: the outputs are out1 and out2")
    return [(_OUTPUTS.index(output), _whole(value, f"the step of {output}", 0, 255))]


def board_capture(self, inputs, rate, count=None, duration=None, trigger=None, pre=0, step=None):
    """Samples of the inputs named (one name or a list), as numpy arrays in a
    Capture (c["t"], c[name], c.volts(name), c.missed, c.rate).

    rate is in samples a second, on a fixed grid from the first sample (a
    sample the program could not keep up with is skipped and counted in
    c.missed); rate="max" reads as fast as the bus goes, one input or two to
    four inputs of one chip (temp light r v, or ext1 to ext4): some 100,000
    samples a second on the virtual board, 15,000 on a parallel port, 11,000
    on an I2C adapter at 100 kHz.

    It ends after count samples or at duration seconds (a sample at or past
    it is not taken), whichever comes first; give at least one of them, or a
    trigger with a time-out, or end it with Ctrl-C: the capture then ends
    after the read in progress and gives back every sample it took, with
    c.interrupted True (no KeyboardInterrupt is raised; one Ctrl-C more
    stops the script as usual).

    trigger=("v", 128, "rising") waits until input v crosses 128 counts going
    up ("falling": going down), and makes that sample time 0; pre=100 keeps
    the 100 samples before it. A fourth item gives up after that many seconds
    (the capture is then empty and c.triggered is False).

    step=("out1", 255) sets an output just before the first sample: a step
    response (a capacitor charging through a resistor) starts at time 0.

        c = board.capture("v", rate="max", count=20000)
        c = board.capture(["temp", "light"], rate=100, duration=10)
    """
    names = _names(inputs)
    if isinstance(rate, str):
        if rate != "max":
            raise ValueError(f"rate is a number of samples a second or 'max', not {rate!r}")
        rate_value = _capture.BUS_PACE
    else:
        rate_value = float(rate)
        if not rate_value > 0 or _math.isinf(rate_value):
            raise ValueError(f"rate must be a positive number of samples a second or 'max', not {rate!r}")
    if count is not None:
        count = _whole(count, "count", 1)
    if duration is not None and not duration >= 0:
        raise ValueError(f"duration must be 0 or more seconds, not {duration!r}")
    armed = _trigger(trigger, names, pre)
    result = _capture.capture(
        _port(self), [CHANNELS.index(n) for n in names], rate_value,
        count, None if duration is None else float(duration), armed, _steps(step))
    return Capture(names, result)


def board_sweep(self, output, values, settle, inputs):
    """Steps output ("out1" or "out2") through values (counts, 0 to 255), waits
    settle seconds at each, then reads the inputs named: a Sweep with s[output]
    and s[name] as numpy arrays, ready for an XY plot (a characteristic curve).
    The output stays at the last value. Ctrl-C ends it within the settle time
    in progress and gives back the steps read, with s.interrupted True. The
    values are whole counts: 2.5 is refused, not rounded.

        s = board.sweep("out1", range(0, 256, 5), 0.01, ["v"])
        plt.plot(s.volts("out1"), s.volts("v"))
    """
    if output not in _OUTPUTS:
        raise ValueError(f"no output named {output!r}: the outputs are out1 and out2")
    names = _names(inputs)
    steps = [_whole(v, f"a value of {output}", 0, 255) for v in values]
    if not 0 <= settle <= 3600:
        raise ValueError(f"settle must be from 0 to 3600 seconds, not {settle!r}")
    result = _capture.sweep(_port(self), _OUTPUTS.index(output), steps, float(settle),
                            [CHANNELS.index(n) for n in names])
    return Sweep(output, names, result)

