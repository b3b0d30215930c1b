"""The worked examples run, shortened, under `korvasim run` on the test's own
virtual board, and write what they promise."""

import csv
import os
import subprocess
import sys
from pathlib import Path

import pytest

from conftest import PATHS, korvasim

EXAMPLES = Path(PATHS["examples"])


def run_example(folder, script, *args):
    done = subprocess.run([PATHS["korvasim"], "run", "--", sys.executable, str(EXAMPLES / script), *args],
                          cwd=folder, capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    return done.stdout


def read_rows(path):
    with open(path, newline="") as table:
        return list(csv.reader(table))


def test_log_temperature_writes_counts_and_volts(registered):
    korvasim("set", "temp", 128)
    out = run_example(registered, "log_temperature.py", "--seconds", "0.3", "--interval", "0.1", "log.csv")
    rows = read_rows(registered / "log.csv")
    assert rows[0] == ["time", "t_s", "temp", "temp_V"]
    assert [row[2:] for row in rows[1:]] == [["128", "2.5"]] * 3
    assert [float(row[1]) for row in rows[1:]] == pytest.approx([0, 0.1, 0.2])
    assert "3 readings in log.csv" in out


def test_plot_light_draws_a_png(registered):
    korvasim("set", "light", 200)
    out = run_example(registered, "plot_light.py", "--seconds", "0.3", "--interval", "0.1", "light.png")
    assert (registered / "light.png").read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
    assert "3 readings drawn into light.png" in out


def test_step_output_logs_each_step_and_leaves_out1_at_zero(registered):
    korvasim("set", "v", 77)
    run_example(registered, "step_output.py", "--step", "100", "--settle", "0", "steps.csv")
    rows = read_rows(registered / "steps.csv")
    assert rows[0] == ["time", "t_s", "out1", "v", "out1_V", "v_V"]
    assert [row[2:] for row in rows[1:]] == [
        ["0", "77", "0.0", "1.5039"], ["100", "77", "1.9531", "1.5039"],
        ["200", "77", "3.9063", "1.5039"], ["255", "77", "4.9805", "1.5039"]]
    assert korvasim("get", "out1") == "0"


def test_capacitor_fits_the_time_constant_of_the_patch_wire(registered):
    korvasim("wire", "out1", "v", "--rc", "0.05")
    out = run_example(registered, "capacitor.py", "--seconds", "0.2", "--settle", "0.5", "rc.png")
    assert (registered / "rc.png").read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
    fitted = float(out.split("time constant ")[1].split(" s")[0])
    assert fitted == pytest.approx(0.05, rel=0.05)


@pytest.mark.parametrize("script", ["log_temperature.py", "plot_light.py", "step_output.py", "capacitor.py"])
def test_a_refused_port_address_ends_the_example_with_the_message(registered, script):
    done = subprocess.run([PATHS["korvasim"], "run", "--", sys.executable, str(EXAMPLES / script), "--port", "0x378"],
                          cwd=registered, capture_output=True, text=True, timeout=60)
    assert done.returncode == 1
    assert "ValueError: Error Parallel Port Address: '0x378'" in done.stderr


def test_korvasim_run_gives_a_script_the_module_of_its_own_tree(registered):
    # No PYTHONPATH of the test's own: what the script imports comes from korvasim.
    env = {name: value for name, value in os.environ.items() if name not in ("PYTHONPATH", "LD_LIBRARY_PATH")}
    korvasim("set", "light", 123)
    done = subprocess.run(
        [PATHS["korvasim"], "run", "--", sys.executable, "-c",
         "import korvalab; print(korvalab.__file__); print(korvalab.Board().light)"],
        env=env, capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    assert done.stdout.splitlines() == [os.path.realpath(os.path.join(PATHS["tree_module"], "korvalab", "__init__.py")), "123"]
