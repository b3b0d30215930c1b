"""The board's inputs, outputs, presence and port address through korvalab.Board,
checked against what korvasim sets and sees on the same virtual board."""

import pytest

import korvalab
from conftest import korvasim

# A different count on every input, so that a swapped channel shows.
COUNTS = {"temp": 11, "light": 123, "r": 0, "v": 255, "ext1": 1, "ext2": 77, "ext3": 200, "ext4": 254}


def test_inputs_read_what_the_board_holds(board):
    for name, count in COUNTS.items():
        korvasim("set", name, count)
    assert {name: int(korvasim("get", name)) for name in korvalab.CHANNELS} == COUNTS
    assert {name: getattr(board, name) for name in korvalab.CHANNELS} == COUNTS
    assert {name: board.read(name) for name in korvalab.CHANNELS} == COUNTS
    everything = board.read_all()
    assert everything == COUNTS and list(everything) == list(korvalab.CHANNELS)


def test_every_reading_is_fresh(board):
    korvasim("set", "ext3", 10)
    assert board.ext3 == 10
    korvasim("set", "ext3", 11)
    assert board.ext3 == 11


@pytest.mark.parametrize(
    "output, value, count",
    [("out1", 77, 77), ("out2", 77, 77), ("out1", 0, 0), ("out2", 255, 255), ("out1", "200", 200), ("out1", 12.5, 12)],
    ids=["out1_77", "out2_77", "out1_0", "out2_255", "out1_text", "out1_rounds_half_to_even"])
def test_an_output_reaches_the_board_and_only_its_own_chip(board, output, value, count):
    other = "out2" if output == "out1" else "out1"
    before = korvasim("get", other)
    setattr(board, output, value)
    assert int(korvasim("get", output)) == count
    assert korvasim("get", other) == before


def test_outputs_cannot_be_read_back_and_there_are_two(board):
    for output in ("out1", "out2"):
        with pytest.raises(AttributeError, match=f"{output} can only be set"):
            getattr(board, output)
    with pytest.raises(AttributeError):
        board.out3 = 1  # a mistyped name is an error, not a new attribute


@pytest.mark.parametrize(
    "absent, online",
    [((), True), ((0,), True), ((1,), True), ((0, 1), False)],
    ids=["both_chips", "only_chip_1", "only_chip_0", "no_chip"])
def test_online_is_true_while_either_chip_answers(board, absent, online):
    for chip in absent:
        korvasim("absent", chip, "on")
    assert board.online is online


@pytest.mark.parametrize(
    "port, shown",
    [(888, "&H378"), (956, "&H3BC"), (632, "&H278"), ("&H278", "&H278"), (" 888 ", "&H378"), ("&h3bc", "&H3BC")],
    ids=["888", "956", "632", "hex_text", "blanks", "lower_case_hex"])
def test_an_accepted_port_address_is_the_boards_port(registered, monkeypatch, port, shown):
    address = int(shown[2:], 16)
    monkeypatch.setenv("KORVASIM_PORT", str(address))  # as `korvasim run --port` says
    board = korvalab.Board(port=port)
    assert board.port == shown
    korvasim("--port", address, "set", "light", 45)
    assert board.light == 45


REFUSED = [889, "abc", 888.5, "888.5", "0x378", "", 0]


@pytest.mark.parametrize("port", REFUSED, ids=[repr(p) for p in REFUSED])
def test_a_refused_port_address_is_a_value_error_naming_it(registered, port):
    with pytest.raises(ValueError) as refused:
        korvalab.Board(port=port)
    assert str(refused.value) == f"Error Parallel Port Address: {port!r}"
    board = korvalab.Board(port=956)
    with pytest.raises(ValueError, match="^Error Parallel Port Address: "):
        board.port = port
    assert board.port == "&H3BC"


def test_a_port_address_of_none_is_invalid_use_of_null(registered):
    with pytest.raises(korvalab.BoardError) as error:
        korvalab.Board(port=None)
    assert (error.value.number, error.value.description) == (94, "Invalid use of Null")
