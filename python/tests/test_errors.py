"""Every error the board control, the bus driver or the port-I/O service raises
comes up as a Python exception, and the interpreter goes on afterwards."""

import os
import shutil
import subprocess
import sys
import textwrap

import pytest

import korvalab
from conftest import PATHS, control_copy, korvasim


def test_an_unregistered_control_is_error_429(private):
    with pytest.raises(korvalab.BoardError) as error:
        korvalab.Board()
    assert error.value.number == 429
    assert "KorvalabOCX.Korva" in error.value.description


def test_a_missing_bus_driver_is_error_53_until_it_is_there(private):
    folder = control_copy(private / "control")
    board = korvalab.Board()
    for _ in range(2):
        with pytest.raises(korvalab.BoardError) as error:
            board.light
        assert error.value.number == 53
        assert "libKorva_i2c.so" in error.value.description
    shutil.copy(PATHS["driver"], folder / "libKorva_i2c.so")
    korvasim("set", "light", 99)
    assert board.light == 99


def test_a_bus_driver_without_the_function_is_error_453(private):
    control_copy(private / "control", PATHS["bare_driver"])
    board = korvalab.Board()
    with pytest.raises(korvalab.BoardError) as error:
        board.online
    assert error.value.number == 453
    assert "KORVA_Check" in error.value.description


@pytest.mark.parametrize("member", ["light", "ext4", "online", "out1"])
def test_an_exception_the_driver_throws_is_a_board_error(private, member):
    control_copy(private / "control", PATHS["throwing_driver"])
    board = korvalab.Board()
    for _ in range(2):
        with pytest.raises(korvalab.BoardError) as error:
            if member == "out1":
                board.out1 = 1
            else:
                getattr(board, member)
        assert (error.value.number, error.value.description) == (51, "Range check error")


def test_a_port_io_failure_is_a_board_error_with_its_text(registered):
    # The hardware libio.so (the driver's own), with no parallel port listed:
    # a child interpreter, since this one has the virtual board's loaded.
    (registered / "no-ports").mkdir()
    env = dict(os.environ, KORVA_PARPORT_PROC=str(registered / "no-ports"))
    env.pop("LD_LIBRARY_PATH")
    script = textwrap.dedent("""
        import korvalab
        board = korvalab.Board()
        for _ in range(2):
            try:
                board.light
            except korvalab.BoardError as error:
                print(error.number, error.description)
        print("still running")
    """)
    done = subprocess.run([sys.executable, "-c", script], env=env, capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    assert len(lines) == 3 and lines[2] == "still running", done.stdout
    for line in lines[:2]:
        assert line.startswith("51 no parallel port for 0x378 (control register 0x37A)"), line
        assert "the system lists no parallel ports" in line
