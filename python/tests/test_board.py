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


class Index:
    """A whole number of another type (as numpy's integers are)."""

    def __index__(self):
        return 200


@pytest.mark.parametrize(
    "output, value, count",
    [("out1", 77, 77), ("out2", 77, 77), ("out1", 0, 0), ("out2", 255, 255), ("out1", Index(), 200)],
    ids=["out1_77", "out2_77", "out1_0", "out2_255", "out1_index"])
def test_an_output_reaches_the_board_and_only_its_own_chip(board, output, value, count):
    other = "out2" if output == "out1" else "out1"
    before = korvasim("get", other)
    setattr(board, output, value)
    assert int(korvasim("get", output)) == count
    assert korvasim("get", other) == before


HINT = " (round it first, or give volts to set_volts('out1', ...))"


@pytest.mark.parametrize(
    "value, error, shown",
    [(2.5, ValueError, "2.5" + HINT), (3.5, ValueError, "3.5" + HINT), (128.0, ValueError, "128.0" + HINT),
     (True, ValueError, "True"), (False, ValueError, "False"),
     (300, ValueError, "300"), (-1, ValueError, "-1"), (2**70, ValueError, str(2**70)),
     ("200", TypeError, "str '200'"), (None, TypeError, "NoneType None"), ([1], TypeError, "list [1]")],
    ids=["2.5", "3.5", "128.0", "True", "False", "300", "minus_1", "huge", "text", "None", "list"])
def test_an_output_takes_only_a_whole_number_from_0_to_255(board, value, error, shown):
    board.out1 = 9
    with pytest.raises(error) as refused:
        board.out1 = value
    assert str(refused.value) == f"out1 takes a whole number from 0 to 255, not {shown}"
    assert korvasim("get", "out1") == "9"  # nothing reached the board


@pytest.mark.parametrize(
    "volts, count",
    [(0, 0), (2.5, 128), (1.5, 77), (4.98, 255), (4.9805, 255), (0.01, 1), (0.0097, 0), (1, 51)],
    ids=lambda v: str(v))
def test_set_volts_sets_the_nearest_count_and_says_which(board, volts, count):
    assert board.set_volts("out2", volts) == count
    assert int(korvasim("get", "out2")) == count
    assert abs(korvalab.volts(count) - volts) <= 5 / 512


@pytest.mark.parametrize(
    "output, volts, error, message",
    [("out1", 5.0, ValueError, "out1 goes from 0 V to 4.9805 V, not 5.0 V"),
     ("out1", -0.1, ValueError, "out1 goes from 0 V to 4.9805 V, not -0.1 V"),
     ("out2", float("nan"), ValueError, "out2 goes from 0 V to 4.9805 V, not nan V"),
     ("out2", float("inf"), ValueError, "out2 goes from 0 V to 4.9805 V, not inf V"),
     ("out1", "2.5", TypeError, "set_volts takes volts as a number, not str '2.5'"),
     ("out1", True, TypeError, "set_volts takes volts as a number, not bool True"),
     ("out3", 1.0, ValueError, "set_volts takes 'out1' or 'out2', not 'out3'")],
    ids=["5V", "negative", "nan", "inf", "text", "bool", "out3"])
def test_set_volts_refuses_what_no_output_can_give(board, output, volts, error, message):
    with pytest.raises(error) as refused:
        board.set_volts(output, volts)
    assert str(refused.value) == message
    assert (korvasim("get", "out1"), korvasim("get", "out2")) == ("0", "0")


def test_an_unplugged_board_reads_255_and_check_says_so(board):
    korvasim("set", "light", 12)
    korvasim("absent", 1, "on")  # one chip missing: its inputs read 255, the board answers
    assert board.read_all(check=True)["ext1"] == 255
    assert board.read_all(check=True)["light"] == 12
    korvasim("absent", 0, "on")  # unplugged: nothing answers
    assert set(board.read_all().values()) == {255}
    with pytest.raises(korvalab.BoardError) as error:
        board.read_all(check=True)
    assert error.value.number == 68
    assert error.value.description.startswith("Device unavailable: no converter answers at port &H378")
    # What the student reads in help() says so.
    for text in (korvalab.__doc__, korvalab.Board.__doc__, korvalab.Board.read_all.__doc__):
        assert "unplugged" in text and "255" in text


def test_a_board_in_a_with_block_is_closed_after_it(board):
    with korvalab.Board() as inside:
        inside.out1 = 40
        assert not inside.closed
    assert inside.closed
    for use in (lambda: inside.light, lambda: inside.read_all(), lambda: setattr(inside, "out1", 1),
                lambda: inside.online, lambda: inside.port):
        with pytest.raises(ValueError, match="this Board is closed"):
            use()
    assert korvasim("get", "out1") == "40"  # the outputs keep their values
    with pytest.raises(ZeroDivisionError):  # an error in the block goes on, after closing
        with korvalab.Board() as failing:
            1 / 0
    assert failing.closed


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
