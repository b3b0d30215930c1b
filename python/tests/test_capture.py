"""Board.capture() and Board.sweep(): numpy arrays from the capture library, on
the test's own virtual board, whose waveforms and patch wires give known answers."""

import os
import signal
import threading
import time

import numpy as np
import pytest

import korvalab
from conftest import korvasim


def test_a_held_capture_gives_numpy_arrays_and_a_sine_its_frequency(board):
    korvasim("wave", "v", "sine", "--period", "0.1", "--amplitude", "100")
    c = board.capture("v", rate="max", duration=1.05)
    assert isinstance(c, korvalab.Capture)
    assert list(c.keys()) == ["t", "v"]
    assert c["t"].dtype == np.float64 and c["v"].dtype == np.int32
    assert len(c["t"]) == len(c["v"]) == len(c) > 1000
    assert c["t"][0] == 0.0 and np.all(np.diff(c["t"]) >= 0) and c["t"][-1] < 1.05
    assert c.missed == 0
    assert c.rate > 10000
    # The rising crossings of the middle, 0.1 s apart. A sample's time within a
    # held read is where the read's bytes stood had the bus gone at an even pace;
    # a busy machine that stops the process within a read moves the crossings
    # near that, so the period is the middle one of the ten or so.
    rising = np.flatnonzero((c["v"][:-1] < 128) & (c["v"][1:] >= 128))
    assert len(rising) >= 9
    assert np.median(np.diff(c["t"][rising])) == pytest.approx(0.1, rel=0.02)
    np.testing.assert_allclose(c.volts("v"), c["v"] * 5 / 256)


def test_a_paced_capture_of_two_chips_keeps_its_grid(board):
    korvasim("set", "temp", "61")
    korvasim("set", "ext2", "199")
    c = board.capture(["ext2", "temp"], rate=200, count=20)
    assert len(c) == 20
    assert set(c["temp"]) == {61} and set(c["ext2"]) == {199}
    # Twenty points of the grid, 5 ms apart, and those a busy machine missed
    # between them (the grid itself is judged by the capture library's own tests).
    assert np.all(np.diff(c["t"]) > 0) and c["t"][-1] == pytest.approx(0.005 * (19 + c.missed), abs=0.02)
    assert c.rate == 200
    assert not c.triggered and not c.no_answer


def test_the_trigger_sample_is_at_time_zero_after_those_kept_before_it(board):
    korvasim("wave", "v", "ramp", "--period", "0.05", "--amplitude", "100")
    c = board.capture("v", rate="max", count=300, trigger=("v", 180, "rising", 2.0), pre=100)
    assert c.triggered
    assert c["t"][100] == 0.0
    assert np.all(c["t"][:100] < 0)
    assert c["v"][99] < 180 <= c["v"][100]


def test_a_sweep_of_out1_wired_to_v_reads_back_the_values_set(board):
    korvasim("wire", "out1", "v")
    s = board.sweep("out1", range(0, 256, 17), 0.001, ["v", "light"])
    assert isinstance(s, korvalab.Sweep)
    np.testing.assert_array_equal(s["out1"], np.arange(0, 256, 17))
    np.testing.assert_array_equal(s["v"], s["out1"])
    assert set(s["light"]) == {221}
    assert korvasim("get", "out1") == "255"


@pytest.mark.parametrize("call, error", [
    (lambda b: b.capture("volts", rate=10, count=1), ValueError),
    (lambda b: b.capture("v", rate="fast", count=1), ValueError),
    (lambda b: b.capture("v", rate=0, count=1), ValueError),
    (lambda b: b.capture("v", rate=10, count=0), ValueError),
    (lambda b: b.capture("v", rate=10, count=1, pre=5), ValueError),
    (lambda b: b.capture("v", rate=10, count=5, trigger=("temp", 10, "rising")), ValueError),
    (lambda b: b.capture("v", rate=10, count=5, trigger=("v", 10, "up")), ValueError),
    (lambda b: b.sweep("out3", [1], 0, ["v"]), ValueError),
    (lambda b: b.sweep("out1", [256], 0, ["v"]), ValueError),
    # Counts and steps are whole numbers, 2.5 refused as the module refuses it
    # elsewhere, not taken as 2.
    (lambda b: b.capture("v", rate=10, count=2.5), ValueError),
    (lambda b: b.capture("v", rate=10, count=True), ValueError),
    (lambda b: b.capture("v", rate=10, count="5"), TypeError),
    (lambda b: b.capture("v", rate=10, count=5, step=("out1", 2.5)), ValueError),
    (lambda b: b.capture("v", rate=10, count=5, trigger=("v", 10, "rising"), pre=1.5), ValueError),
    (lambda b: b.sweep("out1", [1, 2.5], 0, ["v"]), ValueError),
])
def test_what_cannot_be_captured_is_a_value_error(board, call, error):
    with pytest.raises(error):
        call(board)


@pytest.mark.parametrize("inputs, rate, says", [
    (["v", "ext1"], "max", "one chip"),
    ("v", 1e-10, "at least 0.000001 samples a second"),
])
def test_what_the_capture_library_refuses_is_its_board_error(board, inputs, rate, says):
    with pytest.raises(korvalab.BoardError) as raised:
        board.capture(inputs, rate=rate, count=5)
    assert raised.value.number == 5
    assert says in raised.value.description


def test_a_count_beyond_the_duration_is_only_a_bound(board):
    """count=10**12 with a duration of 0.1 s: the duration's samples, not a
    MemoryError for room made ahead for the count."""
    c = board.capture("v", rate=1000, count=10**12, duration=0.1)
    # Every grid point of the 0.1 s is taken or, on a busy machine, missed.
    assert 0 < len(c) <= 100
    assert 95 <= len(c) + c.missed <= 101


def test_a_converter_that_does_not_answer_is_flagged(board):
    korvasim("absent", "0", "on")
    c = board.capture("v", rate="max", count=10)
    assert c.no_answer
    assert set(c["v"]) == {255}


def test_ctrl_c_ends_a_capture_that_waits_for_its_trigger(board):
    korvasim("set", "v", "10")
    timer = threading.Timer(0.3, os.kill, (os.getpid(), signal.SIGINT))
    start = time.monotonic()  # before the timer's 0.3 s begin
    timer.start()
    c = board.capture("v", rate=1000, trigger=("v", 200, "rising"))
    timer.join()
    assert 0.3 <= time.monotonic() - start < 2
    assert c.interrupted and not c.triggered and len(c) == 0


def test_ctrl_c_gives_back_every_sample_taken_until_then(board):
    """A capture with no end, ended by Ctrl-C after some blocks: the samples
    come back, on their grid from the first, marked interrupted."""
    korvasim("set", "v", "77")
    timer = threading.Timer(0.45, os.kill, (os.getpid(), signal.SIGINT))
    timer.start()
    c = board.capture("v", rate=1000)
    timer.join()
    assert c.interrupted and "interrupted" in repr(c)
    assert len(c) >= 100 and set(c["v"]) == {77}
    # Each sample is taken in its grid point's slot, its time the moment of its
    # conversion: the last one's grid point is its time's to within a few
    # slots, and every point up to it is a sample or counted as missed.
    assert c["t"][0] == 0 and np.all(np.diff(c["t"]) > 0)
    assert abs(len(c) + c.missed - 1 - c["t"][-1] * 1000) < 5
    # One that ends by itself is not.
    assert not board.capture("v", rate=1000, count=3).interrupted


def test_ctrl_c_ends_a_sweep_in_its_settle_time(board):
    """A sweep of three steps settling five seconds each, ended by Ctrl-C in
    the first: it ends at once, with the steps read so far (none)."""
    korvasim("wire", "out1", "v")
    timer = threading.Timer(0.3, os.kill, (os.getpid(), signal.SIGINT))
    start = time.monotonic()
    timer.start()
    s = board.sweep("out1", [10, 20, 30], 5.0, ["v"])
    timer.join()
    assert time.monotonic() - start < 2
    assert s.interrupted and "interrupted" in repr(s) and len(s) == 0
    assert korvasim("get", "out1") == "10", "the first step was set"
    done = board.sweep("out1", [10, 20], 0.001, ["v"])
    assert not done.interrupted and list(done["v"]) == [10, 20]


def test_a_sigterm_handler_that_raises_ends_a_capture_with_its_exception(board):
    """SIGTERM, whose handler raises SystemExit: the capture (without an end)
    stops and the exception goes on up, soon after the signal."""
    def leave(signum, frame):
        raise SystemExit(143)

    previous = signal.signal(signal.SIGTERM, leave)
    try:
        timer = threading.Timer(0.3, os.kill, (os.getpid(), signal.SIGTERM))
        start = time.monotonic()
        timer.start()
        with pytest.raises(SystemExit):
            board.capture("v", rate=1000)
        timer.join()
        assert time.monotonic() - start < 2
        with pytest.raises(SystemExit):
            timer = threading.Timer(0.3, os.kill, (os.getpid(), signal.SIGTERM))
            timer.start()
            board.sweep("out1", [1, 2], 5.0, ["v"])
        timer.join()
        assert time.monotonic() - start < 4
    finally:
        signal.signal(signal.SIGTERM, previous)
