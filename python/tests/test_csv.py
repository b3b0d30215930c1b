"""write_csv(): the header, the columns, the times and line ends, the table
for decimal-comma spreadsheets, and the rows kept whatever stops the writing:
an error, a file that cannot be replaced, Ctrl-C at any moment, SIGTERM."""

import os
import signal
import stat
import subprocess
import sys
import textwrap
import time
from datetime import datetime, timedelta, timezone
from pathlib import Path

import pytest

import korvalab

PLUS_ONE = timezone(timedelta(hours=1))
SAMPLES = [
    (datetime(2026, 3, 2, 14, 5, 0, tzinfo=PLUS_ONE), {"temp": 0, "light": 128}),
    (datetime(2026, 3, 2, 14, 5, 0, 500000, tzinfo=timezone.utc), {"temp": 255, "light": 8}),
]
TABLE = ("time,t_s,temp,light\n"
         "2026-03-02T14:05:00.000,0,0,128\n"
         "2026-03-02T15:05:00.500,3600.5,255,8\n")


@pytest.fixture
def one_hour_ahead(monkeypatch):
    """Local time is one hour ahead of UTC, as +01:00 in SAMPLES."""
    monkeypatch.setenv("TZ", "UTC-01:00")
    time.tzset()
    yield
    monkeypatch.undo()
    time.tzset()


@pytest.mark.parametrize(
    "options, expected",
    [({}, TABLE),
     ({"volts": True},
      "time,t_s,temp,light,temp_V,light_V\n"
      "2026-03-02T14:05:00.000,0,0,128,0.0,2.5\n"
      "2026-03-02T15:05:00.500,3600.5,255,8,4.9805,0.1563\n"),
     ({"volts": True, "decimal_comma": True},
      "time;t_s;temp;light;temp_V;light_V\n"
      '2026-03-02T14:05:00.000;0;0;128;"0,0";"2,5"\n'
      '2026-03-02T15:05:00.500;"3600,5";255;8;"4,9805";"0,1563"\n')],
    ids=["counts", "counts_and_volts", "decimal_comma"])
def test_a_header_row_then_one_row_per_sample_in_local_time(private, one_hour_ahead, options, expected):
    path = private / "readings.csv"
    assert korvalab.write_csv(path, iter(SAMPLES), **options) == 2
    assert path.read_bytes() == expected.encode()


@pytest.mark.parametrize("decimal_comma", [False, True], ids=["point", "comma"])
def test_a_name_holding_a_separator_or_a_quote_is_quoted(private, one_hour_ahead, decimal_comma):
    path = private / "names.csv"
    korvalab.write_csv(path, [(SAMPLES[0][0], {'a,b': 1, 'c;d': 2, 'say "hi"': 3})], decimal_comma=decimal_comma)
    separator = ";" if decimal_comma else ","
    assert path.read_text().splitlines()[0] == separator.join(["time", "t_s", '"a,b"', '"c;d"', '"say ""hi"""'])


def test_a_time_without_offset_is_taken_as_local_time(private, one_hour_ahead):
    path = private / "local.csv"
    korvalab.write_csv(path, [(datetime(2026, 7, 1, 12, 0, 0), {"v": 1}),
                              (datetime(2026, 7, 1, 12, 0, 0, 250000), {"v": 2})])
    assert path.read_text().splitlines()[1:] == ["2026-07-01T12:00:00.000,0,1", "2026-07-01T12:00:00.250,0.25,2"]


@pytest.mark.parametrize(
    "count, text",
    [(0, "0.0"), (1, "0.0195"), (8, "0.1563"), (24, "0.4688"), (128, "2.5"), (200, "3.9063"), (255, "4.9805")],
    ids=lambda v: str(v))
def test_volts_text_has_one_to_four_decimals_and_rounds_a_half_up(count, text):
    assert korvalab.volts(count) == count * 5 / 256
    assert korvalab.volts_text(count) == text


@pytest.mark.parametrize("count", [300, -1, 255.5, float("nan")], ids=lambda v: str(v))
def test_volts_refuses_what_is_not_a_count_as_volts_text_does(count):
    with pytest.raises(ValueError, match=r"takes a (whole number|count) from 0 to 255, not "):
        korvalab.volts(count)
    with pytest.raises(ValueError, match=r"takes a whole number from 0 to 255, not "):
        korvalab.volts_text(count)


def test_samples_that_stop_with_an_error_keep_the_rows_taken(private):
    def stopping():
        yield from SAMPLES
        raise korvalab.BoardError(53, "File not found: libKorva_i2c.so")

    path = private / "partial.csv"
    with pytest.raises(korvalab.BoardError):
        korvalab.write_csv(path, stopping())
    assert len(path.read_text().splitlines()) == 3
    assert sorted(os.listdir(private)) == ["data", "home", "partial.csv"]  # no temporary file left


def test_a_sample_of_other_inputs_stops_the_table_and_keeps_the_rows_before_it(private):
    path = private / "old.csv"
    path.write_text("old content\n")
    path.chmod(0o640)
    mixed = SAMPLES + [(SAMPLES[0][0], {"temp": 1})]
    with pytest.raises(ValueError, match="every sample must hold the inputs"):
        korvalab.write_csv(path, mixed)
    assert len(path.read_text().splitlines()) == 3
    assert stat.S_IMODE(path.stat().st_mode) == 0o640  # the mode of the file it replaced
    assert not [name for name in os.listdir(private) if name.endswith(".tmp")]


def test_samples_that_are_not_a_sequence_leave_the_old_file_as_it_was(private):
    path = private / "old.csv"
    path.write_text("old content\n")
    with pytest.raises(TypeError):
        korvalab.write_csv(path, 5)
    assert path.read_text() == "old content\n"
    assert sorted(os.listdir(private)) == ["data", "home", "old.csv"]


def kept_rows(error, rows, path):
    """The file the error names holds the rows; the message says so."""
    kept = Path(error.kept_in)
    assert kept.parent == Path(path).parent.resolve() and kept.name.startswith("." + Path(path).name + ".")
    assert str(error).endswith(f"{str(path)!r}; the {rows} rows taken are kept in {str(kept)!r}")
    return kept.read_text()


def test_rows_that_cannot_go_where_asked_are_kept_and_named(private):
    target = private / "data"  # a folder
    with pytest.raises(IsADirectoryError) as error:
        korvalab.write_csv(target, SAMPLES)
    assert str(error.value).startswith("[Errno 21] Is a directory: ")
    assert [line.split(",")[2:] for line in kept_rows(error.value, 2, target).splitlines()] == [
        ["temp", "light"], ["0", "128"], ["255", "8"]]


def test_rows_kept_when_the_target_is_another_users_file_in_a_sticky_folder(private):
    if os.geteuid() != 0:
        pytest.skip("needs root to make another user's file and to become an unprivileged user")
    shared = private / "shared"
    shared.mkdir()
    shared.chmod(0o1777)
    theirs = shared / "r.csv"
    theirs.write_text("theirs\n")
    os.chown(theirs, 1, 1)  # daemon's
    os.chmod(private, 0o755)
    script = textwrap.dedent("""
        import sys, korvalab
        from datetime import datetime
        try:
            korvalab.write_csv(sys.argv[1], [(datetime(2026, 3, 2, 14, 5), {"temp": 7})])
        except PermissionError as error:
            print(error.kept_in)
            print(error)
    """)
    done = subprocess.run([sys.executable, "-c", script, str(theirs)], capture_output=True, text=True, timeout=60,
                          user=65534, group=65534, extra_groups=[])
    assert done.returncode == 0, done.stderr
    kept, message = done.stdout.splitlines()
    assert message.startswith("[Errno 1] Operation not permitted: ")
    assert message.endswith(f"; the 1 rows taken are kept in {kept!r}")
    assert Path(kept).read_text().splitlines()[1].endswith(",0,7")
    assert theirs.read_text() == "theirs\n"


def test_a_write_that_fails_keeps_the_whole_rows_written_before_it(private):
    # A 2 KiB file-size limit (Python ignores SIGXFSZ, so the write fails with EFBIG).
    script = textwrap.dedent("""
        import resource, sys, korvalab
        from datetime import datetime, timedelta
        resource.setrlimit(resource.RLIMIT_FSIZE, (2048, 2048))
        start = datetime(2026, 3, 2, 14, 5)
        try:
            korvalab.write_csv(sys.argv[1], ((start + timedelta(seconds=k), {"temp": 7}) for k in range(1000)))
        except OSError as error:
            print(error.kept_in)
            print(error)
    """)
    done = subprocess.run([sys.executable, "-c", script, str(private / "r.csv")], capture_output=True, text=True,
                          timeout=60)
    assert done.returncode == 0, done.stderr
    kept, message = done.stdout.splitlines()
    assert message.startswith("[Errno 27] File too large: ")
    text = Path(kept).read_text()
    assert text.endswith("\n") and 0 < len(text) <= 2048
    lines = text.splitlines()
    assert lines[0] == "time,t_s,temp"
    assert all(line == f"2026-03-02T14:{5 + k // 60:02d}:{k % 60:02d}.000,{k},7" for k, line in enumerate(lines[1:]))
    assert not (private / "r.csv").exists()


def test_an_interrupt_at_any_moment_keeps_every_row_written(private):
    """Ctrl-C lands between two bytecodes, and Python then runs SIGINT's handler
    in the frame that runs. Here that handler is run at every bytecode of the
    module's frames and of the samples, one run of write_csv per bytecode, until
    a run goes through with none left."""
    full = (TABLE.replace("time,t_s,temp,light", "time,t_s,temp,light,temp_V,light_V")
            .replace(",0,128\n", ",0,128,0.0,2.5\n").replace(",255,8\n", ",255,8,4.9805,0.1563\n"))
    os.environ["TZ"] = "UTC-01:00"
    time.tzset()
    moment = 0
    while True:
        folder = private / f"run{moment}"
        folder.mkdir()
        path = folder / "r.csv"
        yielded = []

        def samples():
            for sample in SAMPLES:
                yielded.append(sample)
                yield sample

        looks = 0
        fired = False

        def tracer(frame, event, arg):
            nonlocal looks, fired
            if frame.f_code.co_filename != korvalab.__file__ and frame.f_code is not samples.__code__:
                return None
            frame.f_trace_opcodes = True
            if event == "opcode" and not fired:
                if looks == moment:
                    fired = True
                    signal.getsignal(signal.SIGINT)(signal.SIGINT, frame)
                looks += 1
            return tracer

        sys.settrace(tracer)
        try:
            korvalab.write_csv(path, samples(), volts=True)
        except KeyboardInterrupt:
            pass
        finally:
            sys.settrace(None)
        if not fired:
            assert path.read_text() == full
            break
        assert os.listdir(folder) in ([], ["r.csv"]), f"at bytecode {moment}: {os.listdir(folder)}"
        if path.exists():
            rows = path.read_text().splitlines()
            if rows == ["time,t_s"]:  # the header of a table with no rows
                rows = []
            assert rows == full.splitlines()[:len(rows)], f"at bytecode {moment}"
            assert len(yielded) - 1 <= max(len(rows) - 1, 0) <= len(yielded), f"at bytecode {moment}: a row lost"
        else:
            assert yielded == [], f"at bytecode {moment}: rows taken and no file"
        moment += 1
    assert moment > 100  # the interrupts did land inside write_csv
    assert signal.getsignal(signal.SIGINT) is signal.default_int_handler


def test_sigterm_ends_a_recording_as_ctrl_c_does(board):
    script = textwrap.dedent("""
        import korvalab
        board = korvalab.Board()
        def samples():
            for k, sample in enumerate(board.record(["light"], interval=0.001)):
                if k == 20:
                    print("recording", flush=True)
                yield sample
        try:
            korvalab.write_csv("r.csv", samples())
        except KeyboardInterrupt:
            print("stopped")
    """)
    folder = Path(os.environ["HOME"])
    child = subprocess.Popen([sys.executable, "-c", script], cwd=folder, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True)
    try:
        assert child.stdout.readline() == "recording\n", child.stderr.read()
        child.send_signal(signal.SIGTERM)
        out, err = child.communicate(timeout=60)
    finally:
        child.kill()
    assert child.returncode == 0, err
    assert out == "stopped\n"
    lines = (folder / "r.csv").read_text().splitlines()
    # The twenty rows taken before "recording" are kept, and any taken until
    # the signal landed (on a busy machine maybe none).
    assert lines[0] == "time,t_s,light" and len(lines) >= 21
    assert all(line.count(",") == 2 for line in lines[1:])
    assert os.listdir(folder) == ["r.csv"]  # and no temporary file
