"""The build tree's module chooses its board as the launcher korvalab does
(board=, the launcher's board, the user's setting, the lab's, else the virtual
board) and uses the board control of its own tree, whatever the user
registered. Each case runs in an interpreter of its own: a process stays on the
board it binds first."""

import os
import subprocess
import sys
import textwrap

import pytest

from conftest import PATHS, control_copy, korvasim

READ = textwrap.dedent("""
    import sys
    import korvalab
    try:
        for kwargs in eval(sys.argv[1]):
            print(korvalab.Board(**kwargs).light)
    except Exception as error:
        print(type(error).__name__, error)
""")


def run_module(private, boards, user=None, env=None):
    """Reads light on a Board(**kwargs) for each of boards, with the build
    tree's module and the user's board setting `user`; returns the lines."""
    setting = private / "config" / "korvalab" / "board"
    if user is not None:
        setting.parent.mkdir(parents=True, exist_ok=True)
        setting.write_text(user + "\n")
    (private / "no-ports").mkdir(exist_ok=True)
    environment = dict(os.environ, PYTHONPATH=PATHS["tree_module"], XDG_CONFIG_HOME=str(private / "config"),
                       KORVA_PARPORT_PROC=str(private / "no-ports"))
    for name in ("LD_LIBRARY_PATH", "KORVALAB_BOARD", "KORVALAB_RECORDS", "KORVA_I2C_DEVICE"):
        environment.pop(name, None)
    environment.update(env or {})
    done = subprocess.run([sys.executable, "-c", READ, repr(boards)], env=environment, capture_output=True,
                          text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    return done.stdout.splitlines()


NO_PORT = "BoardError no parallel port for 0x378"


@pytest.mark.parametrize("user, boards, env, expected", [
    (None, [{}], {}, ["77"]),
    ("virtual", [{}], {}, ["77"]),
    ("hardware", [{}], {}, [NO_PORT]),
    ("hardware", [{"board": "virtual"}], {}, ["77"]),
    (None, [{"board": "hardware"}], {}, [NO_PORT]),
    ("hardware", [{}], {"KORVALAB_BOARD": "virtual"}, ["77"]),  # as korvasim run sets it
    (None, [{"board": "virtual"}, {"board": "virtual"}], {}, ["77", "77"]),
    (None, [{}, {"board": "hardware"}], {}, ["77", "BoardError this program drives the board of"]),
    (None, [{"board": "Virtual"}], {}, ["ValueError board='Virtual': 'Virtual' is not a board setting"]),
    (None, [{"board": 1}], {}, ["TypeError board is 'virtual', 'hardware' or 'i2c DEVICE', not int"]),
    ("Hardware", [{}], {}, ["BoardError "]),
], ids=["default", "user_virtual", "user_hardware", "board_over_setting", "board_hardware", "launcher",
        "same_board_twice", "another_board_later", "bad_board", "board_not_text", "bad_setting"])
def test_board_or_the_setting_chooses_the_board(private, user, boards, env, expected):
    korvasim("set", "light", 77)
    lines = run_module(private, boards, user, env)
    assert len(lines) == len(expected), lines
    for line, start in zip(lines, expected):
        assert line.startswith(start), lines
    if user == "Hardware":
        assert f"{private}/config/korvalab/board: 'Hardware' is not a board setting" in lines[0]


def test_an_i2c_board_names_the_command_that_puts_python_on_it(private):
    lines = run_module(private, [{}], user="i2c /dev/i2c-77", env={"KORVA_I2C_DEVICE": "/dev/i2c-1"})
    prefix = "BoardError the board is i2c /dev/i2c-77 (set in "
    assert lines[0].startswith(prefix), lines
    command = lines[0].split("start Python as ")[1]
    assert command.startswith("LD_LIBRARY_PATH=" + os.path.realpath(PATHS["i2c_driver"]) + " python3"), command
    path = command.split()[0].split("=", 1)[1]
    # Started as told, the module is on the adapter the setting names.
    lines = run_module(private, [{}], user="i2c /dev/i2c-77", env={"LD_LIBRARY_PATH": path})
    assert lines[0].startswith("BoardError no I2C adapter for the board at 0x378: /dev/i2c-77 does not exist"), lines


def test_the_trees_control_comes_before_the_users_registration(private):
    control_copy(private / "control")  # finds no bus driver: error 53 if used
    korvasim("set", "light", 77)
    assert run_module(private, [{}]) == ["77"]
