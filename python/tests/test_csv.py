"""write_csv(): the header, the columns, the times and line ends, and the file
replaced whole or not at all."""

import os
import stat
from datetime import datetime, timedelta, timezone

import pytest

import korvalab

PLUS_ONE = timezone(timedelta(hours=1))
SAMPLES = [
    (datetime(2026, 3, 2, 14, 5, 0, tzinfo=PLUS_ONE), {"temp": 0, "light": 128}),
    (datetime(2026, 3, 2, 14, 5, 0, 500000, tzinfo=timezone.utc), {"temp": 255, "light": 8}),
]


@pytest.mark.parametrize(
    "with_volts, expected",
    [(False,
      "time,temp,light\n"
      "2026-03-02T14:05:00.000+01:00,0,128\n"
      "2026-03-02T14:05:00.500+00:00,255,8\n"),
     (True,
      "time,temp,light,temp_V,light_V\n"
      "2026-03-02T14:05:00.000+01:00,0,128,0.0,2.5\n"
      "2026-03-02T14:05:00.500+00:00,255,8,4.9805,0.1563\n")],
    ids=["counts", "counts_and_volts"])
def test_a_header_row_then_one_row_per_sample(private, with_volts, expected):
    path = private / "readings.csv"
    assert korvalab.write_csv(path, iter(SAMPLES), volts=with_volts) == 2
    assert path.read_bytes() == expected.encode()


def test_a_time_without_offset_is_written_as_local_time_with_its_offset(private):
    naive = datetime(2026, 7, 1, 12, 0, 0)
    path = private / "local.csv"
    korvalab.write_csv(path, [(naive, {"v": 1})])
    assert path.read_text().splitlines()[1] == naive.astimezone().isoformat(timespec="milliseconds") + ",1"


@pytest.mark.parametrize(
    "count, text",
    [(0, "0.0"), (1, "0.0195"), (8, "0.1563"), (24, "0.4688"), (128, "2.5"), (200, "3.9063"), (255, "4.9805")],
    ids=lambda v: str(v))
def test_volts_text_has_one_to_four_decimals_and_rounds_a_half_up(count, text):
    assert korvalab.volts(count) == count * 5 / 256
    assert korvalab.volts_text(count) == text


def test_samples_that_stop_with_an_error_keep_the_rows_taken(private):
    def stopping():
        yield from SAMPLES
        raise korvalab.BoardError(53, "File not found: libKorva_i2c.so")

    path = private / "partial.csv"
    with pytest.raises(korvalab.BoardError):
        korvalab.write_csv(path, stopping())
    assert len(path.read_text().splitlines()) == 3
    assert sorted(os.listdir(private)) == ["data", "home", "partial.csv"]  # no temporary file left


def test_a_table_that_cannot_be_written_leaves_the_old_file_as_it_was(private):
    path = private / "old.csv"
    path.write_text("old content\n")
    path.chmod(0o640)
    mixed = SAMPLES + [(SAMPLES[0][0], {"temp": 1})]
    with pytest.raises(ValueError, match="every sample must hold the inputs"):
        korvalab.write_csv(path, mixed)
    assert path.read_text() == "old content\n"
    assert not [name for name in os.listdir(private) if name.endswith(".tmp")]
    korvalab.write_csv(path, SAMPLES)
    assert path.read_text().startswith("time,temp,light\n")
    assert stat.S_IMODE(path.stat().st_mode) == 0o640
