"""Board.record(): samples on a fixed grid, missed ones skipped, never a burst.
The clock is a test clock that moves only when record() sleeps or the test
says so, so the grid is exact and no case depends on the machine's load."""

import pytest

import korvalab
from conftest import korvasim


class Clock:
    """Time moves by what record() sleeps, what the test adds, and a microsecond
    at every look, as real time does between two looks."""

    def __init__(self):
        self.now = 1000.0
        self.sleeps = []

    def monotonic(self):
        self.now += 1e-6
        return self.now

    def sleep(self, seconds):
        assert seconds > 0
        self.sleeps.append(seconds)
        self.now += seconds


@pytest.fixture
def clock(monkeypatch):
    clock = Clock()
    monkeypatch.setattr(korvalab, "_monotonic", clock.monotonic)
    monkeypatch.setattr(korvalab, "_sleep", clock.sleep)
    return clock


def offsets(samples):
    return [round((when - samples[0][0]).total_seconds(), 6) for when, _ in samples]


def test_samples_hold_fresh_readings_of_the_named_inputs(board, clock):
    korvasim("set", "temp", 42)
    korvasim("set", "ext2", 7)
    samples = list(board.record(["ext2", "temp"], interval=1, count=2))
    assert [values for _, values in samples] == [{"ext2": 7, "temp": 42}] * 2
    assert [list(values) for _, values in samples] == [["ext2", "temp"]] * 2
    assert samples[0][0].utcoffset() is not None


@pytest.mark.parametrize(
    "interval, count, duration, expected",
    [(0.5, 5, None, [0, 0.5, 1, 1.5, 2]),
     (1, None, 3, [0, 1, 2]),
     (1, 2, 10, [0, 1]),
     (1, 10, 2.5, [0, 1, 2]),
     (1, 0, None, []),
     (1, None, 0, [])],
    ids=["count", "duration", "count_first", "duration_first", "no_samples", "no_time"])
def test_samples_fall_on_a_grid_until_count_or_duration(board, clock, interval, count, duration, expected):
    samples = list(board.record("v", interval, count=count, duration=duration))
    assert offsets(samples) == expected
    assert len(clock.sleeps) == max(len(expected) - 1, 0)  # the first sample comes at once


@pytest.mark.parametrize(
    "stall_after, stall, expected",
    [(1, 0.3, [0, 0.5, 1, 1.5]),        # shorter than what is left of the interval: nothing missed
     (1, 1.3, [0, 0.5, 2, 2.5]),        # 1.0 and 1.5 passed meanwhile: skipped
     (1, 0.45, [0, 0.5, 1, 1.5]),       # back just before the next is due: taken
     (1, 0.55, [0, 0.5, 1.5, 2]),       # back just after it: that one is missed
     (0, 4.2, [0, 4.5, 5, 5.5])],
    ids=["short", "two_missed", "just_before_due", "just_after_due", "long"])
def test_a_stall_skips_the_missed_samples_rather_than_bursting(board, clock, stall_after, stall, expected):
    samples = []
    for sample in board.record(["light"], interval=0.5, count=4):
        samples.append(sample)
        if len(samples) - 1 == stall_after:
            clock.now += stall  # the loop body took that long
    assert offsets(samples) == expected
    gaps = [b - a for a, b in zip(offsets(samples), offsets(samples)[1:])]
    assert min(gaps) >= 0.5


def test_the_pace_does_not_drift_with_the_time_readings_take(board, clock, monkeypatch):
    read = type(board).read

    def slow_read(self, name):
        clock.now += 0.1  # each reading takes a tenth of a second
        return read(self, name)

    monkeypatch.setattr(type(board), "read", slow_read)
    samples = list(board.record(["temp", "r"], interval=1, count=4))
    assert offsets(samples) == [0, 1, 2, 3]
    assert clock.sleeps == pytest.approx([0.8, 0.8, 0.8], abs=1e-3)


@pytest.mark.parametrize(
    "channels, interval, count, duration, error, message",
    [(["heat"], 1, None, None, ValueError,
      "no input named 'heat': the inputs are temp, light, r, v, ext1, ext2, ext3, ext4"),
     (5, 1, None, None, TypeError, "channels is a name, a list of names or None, not int 5"),
     ("light", 0, None, None, ValueError, "interval must be from 0.000001 to 86400 seconds, not 0"),
     ("light", -1, None, None, ValueError, "interval must be from 0.000001 to 86400 seconds, not -1"),
     ("light", float("nan"), None, None, ValueError, "interval must be from 0.000001 to 86400 seconds, not nan"),
     ("light", float("inf"), None, None, ValueError, "interval must be from 0.000001 to 86400 seconds, not inf"),
     ("light", 1e300, None, None, ValueError, "interval must be from 0.000001 to 86400 seconds, not 1e+300"),
     ("light", 1e-320, None, None, ValueError, "interval must be from 0.000001 to 86400 seconds, not 1e-320"),
     ("light", "1", None, None, TypeError, "interval must be a number of seconds, not str '1'"),
     ("light", True, None, None, TypeError, "interval must be a number of seconds, not bool True"),
     ("light", 1, -1, None, ValueError, "count must be 0 or more, not -1"),
     ("light", 1, 2.5, None, ValueError, "count must be a whole number, 0 or more, not 2.5"),
     ("light", 1, float("nan"), None, ValueError, "count must be a whole number, 0 or more, not nan"),
     ("light", 1, "3", None, TypeError, "count must be a whole number, not str '3'"),
     ("light", 1, None, -1, ValueError, "duration must be 0 or more seconds, not -1"),
     ("light", 1, None, float("nan"), ValueError, "duration must be 0 or more seconds, not nan"),
     ("light", 1, None, "60", TypeError, "duration must be a number of seconds, not str '60'")],
    ids=["unknown_input", "channels_not_names", "zero_interval", "negative_interval", "nan_interval", "inf_interval",
         "huge_interval", "tiny_interval", "text_interval", "bool_interval", "negative_count", "fractional_count",
         "nan_count", "text_count", "negative_duration", "nan_duration", "text_duration"])
def test_bad_arguments_are_refused_before_any_reading(board, monkeypatch, channels, interval, count, duration, error,
                                                      message):
    monkeypatch.setattr(type(board), "read", lambda self, name: pytest.fail("read before the arguments were checked"))
    with pytest.raises(error) as refused:
        board.record(channels, interval, count=count, duration=duration)
    assert str(refused.value) == message


@pytest.mark.parametrize("interval", [1e-6, 86400], ids=["a_microsecond", "a_day"])
def test_the_longest_and_shortest_intervals_record(board, clock, interval):
    samples = list(board.record("temp", interval, count=3))
    steps = [(when - samples[0][0]).total_seconds() / interval for when, _ in samples]
    assert len(steps) == 3 and steps[0] == 0
    assert all(b > a and round(b, 6).is_integer() for a, b in zip(steps, steps[1:]))  # on the grid, in order


def test_check_stops_the_recording_when_no_converter_answers(board, clock):
    samples = []
    with pytest.raises(korvalab.BoardError) as error:
        for sample in board.record(["light"], interval=1, count=5, check=True):
            samples.append(sample)
            if len(samples) == 2:
                korvasim("absent", 0, "on")
                korvasim("absent", 1, "on")
    assert error.value.number == 68
    assert len(samples) == 2
    assert [values for _, values in board.record(["light"], interval=1, count=1)] == [{"light": 255}]  # unchecked
