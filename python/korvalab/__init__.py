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
    >>> board.out1 = 128                  # output 1 to 2.5 V
    >>> board.online                      # does the board answer?
    True

To log readings, record() takes samples at a steady pace and write_csv() saves
them as a table that a spreadsheet or a notebook opens:

    >>> samples = board.record(["temp", "light"], interval=1, duration=60)
    >>> korvalab.write_csv("readings.csv", samples, volts=True)

Board() opens on the board the lab programs open on: the virtual board, which
behaves like the real one (set its inputs with `korvasim set light 123`),
unless the lab's board setting chooses the hardware (`korvalab --board` says
which). Board(board="virtual") or Board(board="hardware") chooses in the script.

A problem comes back as an exception, never as a crash: BoardError for what the
board control reports (it has .number and .description, the same pair a lab
program's error box shows), ValueError for a port address the control refuses.

This module goes through the same board control (KorvalabOCX.Korva) as the lab
programs, so it reads and writes the board exactly as they do.
"""

import csv
import datetime as _datetime
import math as _math
import os as _os
import tempfile as _tempfile
from time import monotonic as _monotonic
from time import sleep as _sleep

from korvalab import _core
from korvalab._core import CHANNELS, BoardError, volts_text

__all__ = ["Board", "BoardError", "CHANNELS", "Capture", "Sweep", "volts", "volts_text", "write_csv"]

def volts(count):
    """The voltage of a count: count * 5 / 256 (0 gives 0.0, 128 gives 2.5, 255 gives 4.98046875)."""
    return count * 5 / 256


class Board(_core.Board):
    __doc__ = _core.Board.__doc__
    __slots__ = ()  # a mistyped name (board.ligth = 5) is an error, not a new attribute

    def record(self, channels, interval, count=None, duration=None):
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

            for time, values in board.record(["temp"], interval=0.5, count=10):
                print(time, values["temp"])
        """
        names = _channel_list(channels)
        for name in names:
            if name not in CHANNELS:
                raise ValueError(f"no input named {name!r}: the inputs are {', '.join(CHANNELS)}")
        if not interval > 0 or _math.isinf(interval):
            raise ValueError(f"interval must be a positive number of seconds, not {interval!r}")
        if count is not None and count < 0:
            raise ValueError(f"count must be 0 or more, not {count!r}")
        if duration is not None and not duration >= 0:
            raise ValueError(f"duration must be 0 or more seconds, not {duration!r}")
        return self._samples(names, interval, count, duration)

    def _samples(self, names, interval, count, duration):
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
            taken += 1
            k += 1
            yield start_time + _datetime.timedelta(seconds=offset), values


# Fast captures into numpy arrays (korvalab/capture.py).
from korvalab.capture import Capture, Sweep, board_capture as _board_capture, board_sweep as _board_sweep  # noqa: E402

Board.capture = _board_capture
Board.sweep = _board_sweep


def _channel_list(channels):
    if channels is None:
        return list(CHANNELS)
    if isinstance(channels, str):
        return [channels]
    return list(channels)


def _time_text(when):
    if when.tzinfo is None:
        when = when.astimezone()  # a naive time is taken as local time
    return when.isoformat(timespec="milliseconds")


def write_csv(path, samples, volts=False):
    """Writes samples (pairs of (datetime, {name: count}), as record() yields
    them) to the CSV file path and returns the number of rows written.

    The first row names the columns: time, then the inputs in the order of the
    first sample (temp, light, ...), then with volts=True one volts column for
    each (temp_V, light_V, ...) with one to four decimals. Times are ISO 8601
    with milliseconds and the UTC offset (2026-03-02T14:05:00.000+01:00); lines
    end with a line feed.

    The file is written beside path under a temporary name and renamed into
    place at the end, so path holds either its old content or the whole new
    table, never half of one. When the samples stop with an error (a
    BoardError, Ctrl-C while recording), the rows taken so far are saved and
    the error is raised again.
    """
    path = _os.fspath(path)
    folder = _os.path.dirname(_os.path.abspath(path))
    fd, temp = _tempfile.mkstemp(dir=folder, prefix="." + _os.path.basename(path) + ".", suffix=".tmp")
    try:
        _os.fchmod(fd, _new_file_mode(path))
        with open(fd, "w", newline="", encoding="utf-8") as out:
            rows, stopped_by = _write_rows(csv.writer(out, lineterminator="\n"), samples, volts)
            out.flush()
            _os.fsync(out.fileno())
        _os.replace(temp, path)
    except BaseException:
        _os.unlink(temp)
        raise
    if stopped_by is not None:
        raise stopped_by
    return rows


def _write_rows(writer, samples, with_volts):
    """Writes the header and the rows; returns their number and the error that
    ended the samples early (None when they ran out)."""
    names = None
    rows = 0
    iterator = iter(samples)
    while True:
        try:
            when, values = next(iterator)
        except StopIteration:
            break
        except BaseException as error:  # the samples ended early: keep what came
            if names is None:
                writer.writerow(["time"])
            return rows, error
        if names is None:
            names = list(values)
            writer.writerow(["time"] + names + ([name + "_V" for name in names] if with_volts else []))
        elif list(values) != names:
            raise ValueError(f"every sample must hold the inputs {names}, not {list(values)}")
        counts = [values[name] for name in names]
        writer.writerow([_time_text(when)] + counts + ([volts_text(c) for c in counts] if with_volts else []))
        rows += 1
    if names is None:
        writer.writerow(["time"])
    return rows, None


def _new_file_mode(path):
    """The permissions the file gets: those of the file it replaces, or what a
    new file gets under the process's umask."""
    try:
        return _os.stat(path).st_mode & 0o7777
    except FileNotFoundError:
        return 0o666 & ~_umask()


def _umask():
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
