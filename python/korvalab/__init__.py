"""The Korvalab board from Python.

The Korvalab board sits on the PC's parallel port and carries two small
converter chips. Together they give you eight inputs and two outputs:

    temp, light, r, v        the temperature sensor, the light sensor, the
                             resistance input and the voltage input (chip 0)
    ext1, ext2, ext3, ext4   four external inputs (chip 1)
    out1, out2               two analog outputs (out1 on chip 0, out2 on chip 1)

Every value is a count from 0 to 255: the converters split 0 V to 5 V into
256 steps, so one count is 5/256 V (about 0.02 V) and volts(count) gives the
voltage.

    >>> import korvalab
    >>> board = korvalab.Board()          # the lab's board, on the first port address
    >>> board.light                       # one fresh reading of the light input
    123
    >>> korvalab.volts(board.temp)        # the temperature input in volts
    1.07421875
    >>> board.out1 = 128                  # output 1 to count 128 (2.5 V)
    >>> board.set_volts("out2", 1.5)      # output 2 to the count nearest 1.5 V
    77
    >>> board.online                      # does the board answer?
    True

An output takes a whole number from 0 to 255 and nothing else: board.out1 = 2.5
raises ValueError (it would be a count of 2, 0.04 V); set_volts() is for volts.

An unplugged board does not raise an error by itself: every input reads 255
(and online is False). read_all(check=True) and record(..., check=True) raise
BoardError 68 "Device unavailable" instead when no converter answers.

To log readings, record() takes samples at a steady pace and write_csv() saves
them as a table that a spreadsheet or a notebook opens:

    >>> samples = board.record(["temp", "light"], interval=1, duration=60)
    >>> korvalab.write_csv("readings.csv", samples, volts=True)

    with korvalab.Board() as board:       # the board is let go at the end
        print(board.read_all())

Board() opens on the board the lab programs open on: the virtual board, which
behaves like the real one (set its inputs with `korvasim set light 123`),
unless the lab's board setting chooses the hardware (`korvalab --board` says
which). Board(board="virtual") or Board(board="hardware") chooses in the script.

A problem comes back as an exception, never as a crash: BoardError for what the
board control reports (it has .number and .description, the same pair a lab
program's error box shows), ValueError for a value the module or the control
refuses (a port address, an output count, a recording's interval).

This module goes through the same board control (KorvalabOCX.Korva) as the lab
programs, so it reads and writes the board exactly as they do.
"""

from __future__ import annotations

import datetime as _datetime
import inspect as _inspect
import math as _math
import numbers as _numbers
import os as _os
import signal as _signal
import tempfile as _tempfile
import threading as _threading
from collections.abc import Iterable, Iterator, Mapping
from time import monotonic as _monotonic
from time import sleep as _sleep
from types import FrameType, TracebackType
from typing import Optional, Union


def _built_for_another_python() -> Optional[str]:
    """What to say when the compiled part is there but built for another Python
    (the import would otherwise fail as a 'circular import')."""
    import importlib.machinery
    import re
    import sys

    folder = _os.path.dirname(_os.path.abspath(__file__))
    try:
        built = sorted(name for name in _os.listdir(folder) if name.startswith("_core.") and name.endswith(".so"))
    except OSError:
        return None
    if not built or any(name[len("_core"):] in importlib.machinery.EXTENSION_SUFFIXES for name in built):
        return None
    versions = sorted({f"{m.group(1)}.{m.group(2)}" for m in (re.search(r"cpython-(\d)(\d+)", n) for n in built) if m})
    this = f"{sys.version_info.major}.{sys.version_info.minor}"
    return (f"the korvalab module in {folder} is built for Python {' and '.join(versions) or '(unknown)'} "
            f"({', '.join(built)}), and this is Python {this} ({sys.executable}): run the script with "
            f"python{versions[0] if versions else '3'}, or build the module for this Python "
            f"(cmake -DPython3_EXECUTABLE={sys.executable})")


try:
    from korvalab import _core
except ImportError:
    _message = _built_for_another_python()
    if _message is None:
        raise
    raise ImportError(_message, name="korvalab._core") from None

from korvalab._core import CHANNELS, BoardError, __version__
from korvalab._core import OUTPUTS as _OUTPUTS

# BoardError is made by the compiled part; this gives it the signature it is
# raised with, for help() and inspect.signature().
setattr(BoardError, "__signature__", _inspect.Signature(
    [_inspect.Parameter(name, _inspect.Parameter.POSITIONAL_ONLY, annotation=kind)
     for name, kind in (("number", int), ("description", str))]))

__all__ = ["Board", "BoardError", "CHANNELS", "Capture", "Sweep", "__version__", "volts", "volts_text", "write_csv"]

# The pace record() keeps: from a microsecond (the resolution of a sample's
# time) to a day, as korvactl watch --interval.
_SHORTEST_INTERVAL = 1e-6
_LONGEST_INTERVAL = 86400.0

Sample = tuple[_datetime.datetime, dict[str, int]]


def volts(count: float) -> float:
    """The voltage of a count from 0 to 255: count * 5 / 256 (0 gives 0.0, 128
    gives 2.5, 255 gives 4.98046875). An average of counts (127.5) is fine; a
    value outside 0..255 raises ValueError, as volts_text() does."""
    if isinstance(count, bool) or not isinstance(count, _numbers.Real):
        raise TypeError(f"volts takes a count from 0 to 255, not {type(count).__name__} {count!r}")
    if not 0 <= count <= 255:
        raise ValueError(f"volts takes a count from 0 to 255, not {count!r}")
    return float(count) * 5 / 256


def volts_text(count: int) -> str:
    """The voltage of a count (a whole number 0..255) as text with one to four
    decimals: 0 gives '0.0', 128 gives '2.5', 255 gives '4.9805' (a half rounds
    away from zero, as the lab programs show volts; korvactl watch --volts
    writes the same). Anything else raises ValueError (TypeError for text)."""
    return _core.volts_text(count)


# Fast captures into numpy arrays (korvalab/capture.py).
from korvalab.capture import Capture, Sweep  # noqa: E402
from korvalab.capture import board_capture as _board_capture  # noqa: E402
from korvalab.capture import board_sweep as _board_sweep  # noqa: E402


class Board(_core.Board):
    __doc__ = _core.Board.__doc__
    __slots__ = ()  # a mistyped name (board.ligth = 5) is an error, not a new attribute

    capture = _board_capture
    sweep = _board_sweep

    def __init__(self, port: Union[int, str] = 888, *, board: Optional[str] = None) -> None:
        if board is None:
            super().__init__(port)
        else:
            super().__init__(port, board=board)

    def __enter__(self) -> Board:
        return self

    def __exit__(self, kind: Optional[type[BaseException]], error: Optional[BaseException],
                 traceback: Optional[TracebackType]) -> None:
        self.close()

    def close(self) -> None:
        """Lets the board control go. The outputs keep their values; any later
        use of this Board raises ValueError. `with Board() as board:` closes it
        at the end of the block."""
        super().close()

    def read(self, name: str) -> int:
        """The count (0..255) of the input called name ('temp', 'light', ..., 'ext4'),
        read afresh. An unplugged board reads 255."""
        return super().read(name)

    def read_all(self, check: bool = False) -> dict[str, int]:
        """All eight inputs as a dict {name: count}, in the order temp, light, r,
        v, ext1, ext2, ext3, ext4; one reading each. An unplugged board reads 255
        on every input; with check=True that raises BoardError 68 (Device
        unavailable) instead, when no converter answers."""
        values = super().read_all()
        if check:
            self._require_online()
        return values

    def set_volts(self, output: str, volts: float) -> int:
        """Sets output ('out1' or 'out2') to the count nearest volts and returns
        that count: set_volts('out1', 2.5) sets 128. The outputs go from 0 V to
        4.9805 V (count 255); a voltage outside that raises ValueError."""
        if output not in _OUTPUTS:
            raise ValueError(f"set_volts takes 'out1' or 'out2', not {output!r}")
        if isinstance(volts, bool) or not isinstance(volts, _numbers.Real):
            raise TypeError(f"set_volts takes volts as a number, not {type(volts).__name__} {volts!r}")
        count = _math.floor(float(volts) * 256 / 5 + 0.5) if _math.isfinite(volts) else -1
        if not 0 <= count <= 255:
            raise ValueError(f"{output} goes from 0 V to 4.9805 V, not {volts!r} V")
        setattr(self, output, count)
        return count

    def record(self, channels: Union[str, Iterable[str], None], interval: float, count: Optional[int] = None,
               duration: Optional[float] = None, *, check: bool = False) -> Iterator[Sample]:
        """Samples of the inputs named in channels, one every interval seconds.

        Yields (time, {name: count}) pairs: time is the sample's moment as a
        datetime with the local UTC offset, the dict holds one fresh reading of
        each named input, in the order named. channels is a list of names
        ('temp', 'light', ...) or one name; None means all eight.

        Samples fall on a fixed grid from the first one: the k-th is due
        k * interval seconds after the start, so the pace does not drift. When
        the program was busy elsewhere (the loop body took longer than an
        interval) the samples it missed are skipped, not caught up in a burst:
        the next sample is the next one due.

        It stops after count samples, or before the first sample due duration
        seconds or more after the start, whichever comes first; with neither it
        goes on until the loop that reads it stops (break, Ctrl-C).

        An unplugged board gives 255 for every input; with check=True each
        sample also asks whether a converter answers and the recording stops
        with BoardError 68 (Device unavailable) when none does.

        The arguments are checked at once, before any reading: interval is a
        number of seconds from 0.000001 to 86400, count a whole number (0 or
        more), duration a number of seconds (0 or more).

            for time, values in board.record(["temp"], interval=0.5, count=10):
                print(time, values["temp"])
        """
        names = _channel_list(channels)
        for name in names:
            if name not in CHANNELS:
                raise ValueError(f"no input named {name!r}: the inputs are {', '.join(CHANNELS)}")
        seconds = _seconds(interval, "interval")
        if not _SHORTEST_INTERVAL <= seconds <= _LONGEST_INTERVAL:
            raise ValueError(f"interval must be from 0.000001 to 86400 seconds, not {interval!r}")
        if count is not None:
            count = _whole_number(count, "count")
        until = None if duration is None else _seconds(duration, "duration")
        if until is not None and not until >= 0:
            raise ValueError(f"duration must be 0 or more seconds, not {duration!r}")
        if not isinstance(check, bool):
            raise TypeError(f"check is True or False, not {check!r}")
        return self._samples(names, seconds, count, until, check)

    def _samples(self, names: list[str], interval: float, count: Optional[int], duration: Optional[float],
                 check: bool) -> Iterator[Sample]:
        start = _monotonic()
        start_time = _datetime.datetime.now().astimezone()
        taken = 0
        k = 0  # the grid point of the next sample
        while count is None or taken < count:
            now = _monotonic()
            if k > 0 and now > start + k * interval:
                # Grid points that passed while the caller was busy are missed.
                k = _math.ceil((now - start) / interval)
            offset = k * interval
            if duration is not None and offset >= duration:
                return
            wait = start + offset - _monotonic()
            if wait > 0:
                _sleep(wait)
            values = {name: self.read(name) for name in names}
            if check:
                self._require_online()
            taken += 1
            k += 1
            yield start_time + _datetime.timedelta(seconds=offset), values


def _channel_list(channels: Union[str, Iterable[str], None]) -> list[str]:
    if channels is None:
        return list(CHANNELS)
    if isinstance(channels, str):
        return [channels]
    if not isinstance(channels, Iterable):
        raise TypeError(f"channels is a name, a list of names or None, not {type(channels).__name__} {channels!r}")
    return list(channels)


def _seconds(value: object, what: str) -> float:
    if isinstance(value, bool) or not isinstance(value, _numbers.Real):
        raise TypeError(f"{what} must be a number of seconds, not {type(value).__name__} {value!r}")
    return float(value)


def _whole_number(value: object, what: str) -> int:
    if isinstance(value, bool) or isinstance(value, float) or not isinstance(value, _numbers.Integral):
        if isinstance(value, _numbers.Real):
            raise ValueError(f"{what} must be a whole number, 0 or more, not {value!r}")
        raise TypeError(f"{what} must be a whole number, not {type(value).__name__} {value!r}")
    if value < 0:
        raise ValueError(f"{what} must be 0 or more, not {value!r}")
    return int(value)


def write_csv(path: Union[str, _os.PathLike[str]], samples: Iterable[tuple[_datetime.datetime, Mapping[str, int]]],
              volts: bool = False, decimal_comma: bool = False) -> int:
    """Writes samples (pairs of (datetime, {name: count}), as record() yields
    them) to the CSV file path and returns the number of rows written.

    The first row names the columns: time, t_s, then the inputs in the order of
    the first sample (temp, light, ...), then with volts=True one volts column
    for each (temp_V, light_V, ...) with one to four decimals. time is the
    sample's local date and time, ISO 8601 with milliseconds and without the
    UTC offset (2026-03-02T14:05:00.000), which a spreadsheet reads as a date
    and time; t_s is the seconds since the first sample (0, 0.5, 1, ...). Lines
    end with a line feed.

    decimal_comma=True is for a spreadsheet that writes 2,5 for two and a half
    (German, French and most of Europe): numbers get a decimal comma, in
    quotes, and the columns are separated by ';' as those spreadsheets expect.

    The file is written beside path under a temporary name and renamed into
    place at the end, so path holds either its old content or the whole new
    table, never half of one. When the samples stop with an error (a
    BoardError, Ctrl-C or SIGTERM while recording), the rows taken so far are
    saved and the error is raised again (KeyboardInterrupt for SIGTERM too).
    The rows are never thrown away: when path cannot be replaced (it is a
    folder, or another user's file) or a write fails (a full disk), the path
    keeps its old content and the OSError names the file beside it that holds
    the rows (also as error.kept_in).
    """
    target = _os.fspath(path)
    rows = iter(samples)
    folder = _os.path.dirname(_os.path.abspath(target))
    with _Interrupts() as interrupts:
        fd, temp = _tempfile.mkstemp(dir=folder, prefix="." + _os.path.basename(target) + ".", suffix=".tmp")
        try:
            _os.fchmod(fd, _new_file_mode(target))
        except BaseException:
            _os.close(fd)
            _os.unlink(temp)
            raise
        table = _Table(fd, interrupts, volts, decimal_comma)
        stopped_by: Optional[BaseException] = None
        try:
            interrupts.let_through()
            for when, values in rows:
                table.add(when, values)
            interrupts.waiting = True
        except BaseException as error:  # the samples ended early: keep what came
            interrupts.waiting = True
            stopped_by = error
        try:
            if table.failed is None:
                table.finish()
        except OSError:
            pass  # table.failed says so
        try:
            _end_at_last_line(fd)
            _os.fsync(fd)
        except OSError as error:
            table.failed = table.failed or error
        _os.close(fd)
        if table.failed is not None:
            # Rows were lost on the way to the disk: the old file stays, and the
            # rows that did reach the disk stay where they are.
            raise _kept_elsewhere(table.failed, target, temp, _rows_in(temp)) from (
                None if stopped_by is table.failed else stopped_by)
        try:
            _os.replace(temp, target)
        except OSError as error:
            raise _kept_elsewhere(error, target, temp, table.rows) from stopped_by
    if stopped_by is not None:
        raise stopped_by
    if interrupts.came:
        raise KeyboardInterrupt
    return table.rows


class _Table:
    """The rows of a CSV table. Each row is added whole or not at all, a signal
    that comes meanwhile waits until it is (see _Interrupts); rows go to the
    file in large writes, and the file holds exactly what was written."""

    _BATCH = 1 << 16  # bytes gathered before a write

    def __init__(self, fd: int, interrupts: _Interrupts, with_volts: bool, decimal_comma: bool) -> None:
        self.fd = fd
        self.interrupts = interrupts
        self.with_volts = with_volts
        self.decimal_comma = decimal_comma
        self.separator = ";" if decimal_comma else ","
        self.names: Optional[list[str]] = None
        self.first: Optional[_datetime.datetime] = None
        self.rows = 0
        self.pending = bytearray()
        self.failed: Optional[OSError] = None  # the write that failed
        self.volts_texts: dict[int, str] = {}

    def add(self, when: _datetime.datetime, values: Mapping[str, int]) -> None:
        self.interrupts.waiting = True
        try:
            local = when.astimezone()  # a naive time is taken as local time
            lines = ""
            if self.names is None:
                names = list(values)
                lines = self._line(["time", "t_s"] + names + ([n + "_V" for n in names] if self.with_volts else []))
                first = local
            elif list(values) != self.names:
                raise ValueError(f"every sample must hold the inputs {self.names}, not {list(values)}")
            else:
                names, first = self.names, self.first
            assert first is not None
            counts = [values[name] for name in names]
            # Times, counts and volts need no quotes, but for a decimal comma.
            fields = [local.replace(tzinfo=None).isoformat(timespec="milliseconds"),
                      self._number(_seconds_text((local - first).total_seconds()))]
            fields += [str(c) if type(c) is int else self._field(str(c)) for c in counts]
            if self.with_volts:
                fields += [self._volts(c) for c in counts]
            self.pending += (lines + self.separator.join(fields) + "\n").encode()
            self.names, self.first = names, first
            self.rows += 1
            if len(self.pending) >= self._BATCH:
                self._send()
        finally:
            self.interrupts.let_through()

    def finish(self) -> None:
        """The header alone for a table with no rows; then the rows not yet written."""
        if self.names is None:
            self.pending += self._line(["time", "t_s"]).encode()
        self._send()

    def _send(self) -> None:
        try:
            while self.pending:
                del self.pending[:_os.write(self.fd, self.pending)]
        except OSError as error:
            self.failed = error
            raise

    def _number(self, text: str) -> str:
        if self.decimal_comma and "." in text:
            return '"' + text.replace(".", ",") + '"'
        return text

    def _volts(self, count: int) -> str:
        # 256 texts at most, each made once (volts_text() refuses what is not a count).
        text = self.volts_texts.get(count) if type(count) is int else None
        if text is None:
            text = self._number(volts_text(count))
            self.volts_texts[count] = text
        return text

    def _line(self, fields: list[str]) -> str:
        return self.separator.join(self._field(f) for f in fields) + "\n"

    def _field(self, text: str) -> str:
        # Quoted when it holds a separator of either kind, a quote or a line end:
        # a spreadsheet's import dialog may split at commas and semicolons alike.
        if any(c in text for c in ',;"\r\n'):
            return '"' + text.replace('"', '""') + '"'
        return text


def _seconds_text(seconds: float) -> str:
    """Seconds to the millisecond, with no trailing zeros: 0, 0.5, 1.25, 60."""
    text = f"{round(seconds, 3):.3f}".rstrip("0").rstrip(".")
    return "0" if text in ("", "-0") else text


class _Interrupts:
    """Ctrl-C and SIGTERM during write_csv(). While the rows are being taken
    (waiting is False), both stop them with KeyboardInterrupt: SIGTERM ends a
    recording as Ctrl-C does instead of ending the program with the rows in a
    temporary file. While the file is made and finished (waiting is True), a
    signal waits: it is raised after the table is in place. Only the default
    handlers are replaced, and only in the main thread, where Python runs them."""

    def __init__(self) -> None:
        self.waiting = True
        self.came = False
        self._replaced: dict[int, object] = {}

    def __enter__(self) -> _Interrupts:
        if _threading.current_thread() is _threading.main_thread():
            for number, default in ((_signal.SIGINT, _signal.default_int_handler), (_signal.SIGTERM, _signal.SIG_DFL)):
                if _signal.getsignal(number) is default:
                    self._replaced[number] = default
                    _signal.signal(number, self._arrived)
        return self

    def let_through(self) -> None:
        """From now on a signal stops the rows; one that waited stops them now."""
        self.waiting = False
        if self.came:
            self.came = False
            raise KeyboardInterrupt

    def _arrived(self, number: int, frame: Optional[FrameType]) -> None:
        if not self.waiting:
            raise KeyboardInterrupt
        self.came = True

    def __exit__(self, *exc: object) -> None:
        for number, handler in self._replaced.items():
            _signal.signal(number, handler)  # type: ignore[arg-type]


def _end_at_last_line(fd: int) -> None:
    """Cuts the file after its last line end: a row cut short by an interrupt
    or a full disk is dropped, every whole row stays."""
    end = _os.fstat(fd).st_size
    position = end
    while position > 0:
        start = max(0, position - 4096)
        chunk = _os.pread(fd, position - start, start)
        last = chunk.rfind(b"\n")
        if last >= 0:
            if start + last + 1 != end:
                _os.ftruncate(fd, start + last + 1)
            return
        position = start
    _os.ftruncate(fd, 0)


def _rows_in(path: str) -> int:
    """The rows of a table file, its header not counted."""
    with open(path, "rb") as table:
        return max(0, sum(chunk.count(b"\n") for chunk in iter(lambda: table.read(1 << 16), b"")) - 1)


def _kept_elsewhere(error: OSError, target: str, temp: str, rows: int) -> OSError:
    """The error that path could not be written, naming the file that holds the rows."""
    reason = error.strerror or str(error)
    text = f"{reason}: {target!r}; the {rows} rows taken are kept in {temp!r}"
    kept = type(error)(error.errno, text) if error.errno is not None else OSError(text)
    setattr(kept, "kept_in", temp)
    return kept


def _new_file_mode(path: str) -> int:
    """The permissions the file gets: those of the file it replaces, or what a
    new file gets under the process's umask."""
    try:
        return _os.stat(path).st_mode & 0o7777
    except FileNotFoundError:
        return 0o666 & ~_umask()


def _umask() -> int:
    # Read where the kernel shows it, so that no other thread sees a changed umask.
    try:
        with open("/proc/self/status", encoding="ascii") as status:
            for line in status:
                if line.startswith("Umask:"):
                    return int(line.split()[1], 8)
    except OSError:
        pass
    mask = _os.umask(0o22)
    _os.umask(mask)
    return mask
