"""The CSV tables of write_csv() and korvactl watch, opened by LibreOffice Calc
as a user opens them: under an English locale the ordinary table, under a
German one (decimal comma) the decimal_comma / --decimal-comma table. Calc
converts each to .xlsx headless; openpyxl reads back what Calc made of every
cell: the time a date and time, t_s, the counts and the volts numbers.

Runs only where LibreOffice Calc (libreoffice-calc-nogui) and python3-openpyxl
are installed."""

import os
import shutil
import subprocess
from datetime import datetime, timedelta

import pytest

import korvalab
from conftest import PATHS, korvasim

openpyxl = pytest.importorskip("openpyxl")
if shutil.which("soffice") is None:
    pytest.skip("LibreOffice Calc is not installed (libreoffice-calc-nogui)", allow_module_level=True)

# Separators as Calc's import takes them (character codes): ',' alone, as a
# headless conversion has it, or ',', ';' and tab, the import dialog's default.
COMMA = "44"
DIALOG = "44/59/9"
SEMICOLON = "59"


def calc_cells(private, table, locale, separators):
    """The cells Calc makes of the CSV file `table` under `locale`, read back
    from the .xlsx it converts it to."""
    out = private / f"xlsx-{locale}"
    env = dict(os.environ, LANG=f"{locale}.UTF-8", LC_ALL=f"{locale}.UTF-8")
    done = subprocess.run(
        ["soffice", f"-env:UserInstallation=file://{private}/libreoffice", "--headless",
         f"--infilter=CSV:{separators},34,76,1", "--convert-to", "xlsx", "--outdir", str(out), str(table)],
        env=env, capture_output=True, text=True, timeout=110)
    assert done.returncode == 0, done.stderr
    sheet = openpyxl.load_workbook(out / (table.stem + ".xlsx")).active
    return [list(row) for row in sheet.iter_rows(values_only=True)]


def python_table(private, decimal_comma):
    start = datetime(2026, 12, 25, 8, 11, 10, 912000).astimezone()
    samples = [(start + timedelta(seconds=0.5 * k), {"temp": 32, "light": 128}) for k in range(3)]
    path = private / "python.csv"
    korvalab.write_csv(path, samples, volts=True, decimal_comma=decimal_comma)
    return path, [start.replace(tzinfo=None) + timedelta(seconds=0.5 * k) for k in range(3)]


def korvactl_table(private, decimal_comma):
    korvasim("set", "temp", 32)
    korvasim("set", "light", 128)
    args = [PATHS["korvasim"], "run", "--", PATHS["korvactl"], "watch", "--header", "--volts", "--interval", "0.5",
            "--count", "3", "temp", "light"] + (["--decimal-comma"] if decimal_comma else [])
    done = subprocess.run(args, capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    path = private / "korvactl.csv"
    path.write_text(done.stdout)
    separator = ";" if decimal_comma else ","
    return path, [datetime.fromisoformat(line.split(separator)[0]) for line in done.stdout.splitlines()[1:]]


@pytest.mark.parametrize(
    "source, locale, decimal_comma, separators",
    [(python_table, "en_US", False, COMMA), (python_table, "en_US", False, DIALOG),
     (python_table, "de_DE", True, SEMICOLON), (python_table, "de_DE", True, DIALOG),
     (korvactl_table, "en_US", False, DIALOG), (korvactl_table, "de_DE", True, DIALOG)],
    ids=["python_en_US_comma", "python_en_US_dialog", "python_de_DE_semicolon", "python_de_DE_dialog",
         "korvactl_en_US_dialog", "korvactl_de_DE_dialog"])
def test_calc_reads_dates_times_and_numbers(board, private, source, locale, decimal_comma, separators):
    table, times = source(private, decimal_comma)
    cells = calc_cells(private, table, locale, separators)
    assert cells[0] == ["time", "t_s", "temp", "light", "temp_V", "light_V"]
    assert len(cells) == 4
    for row, written in zip(cells[1:], times):
        when, t_s, temp, light, temp_v, light_v = row
        assert isinstance(when, datetime) and abs(when - written) < timedelta(milliseconds=1), row
        assert isinstance(t_s, (int, float)) and not isinstance(t_s, bool), row
        # korvactl takes t_s from the monotonic clock: it agrees with the times shown to their milliseconds.
        assert abs(t_s - (written - times[0]).total_seconds()) <= 0.0025, row
        assert (temp, light, temp_v, light_v) == (32, 128, 0.625, 2.5), row
