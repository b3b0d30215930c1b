"""What a script and its tools see of the module: signatures, the version, the
types mypy reads from the package, and the message under another Python."""

import importlib.machinery
import inspect
import os
import shutil
import site
import subprocess
import sys
import sysconfig
from pathlib import Path

import pytest

import korvalab
from conftest import PATHS

PACKAGE = Path(korvalab.__file__).parent


def public_callables():
    for name in korvalab.__all__:
        if callable(getattr(korvalab, name)):
            yield f"korvalab.{name}", getattr(korvalab, name)
    for name in dir(korvalab.Board):
        value = getattr(korvalab.Board, name)
        if callable(value) and (not name.startswith("_") or name in ("__init__", "__enter__", "__exit__")):
            yield f"Board.{name}", value


def test_every_public_function_has_a_signature():
    missing = []
    for name, function in public_callables():
        try:
            inspect.signature(function)
        except (ValueError, TypeError):
            missing.append(name)
    assert not missing
    assert str(inspect.signature(korvalab.Board.read)) == "(self, name: 'str') -> 'int'"
    assert list(inspect.signature(korvalab.Board).parameters) == ["port", "board"]


def test_the_version_is_the_projects():
    assert korvalab.__version__ == PATHS["version"]


def run_mypy(*args, env=None):
    if shutil.which("mypy") is None:
        pytest.skip("mypy is not installed (Debian package mypy)")
    return subprocess.run(["mypy", "--strict", "--no-error-summary", "--cache-dir=/dev/null", *map(str, args)],
                          capture_output=True, text=True, env=env, timeout=300)


@pytest.fixture
def installed(private):
    """The build's package, found as an installed package is: in the private
    user's site-packages, where mypy takes its types only for a package with
    py.typed, and not on MYPYPATH."""
    site = Path(sysconfig.get_path("purelib", f"{os.name}_user", {"userbase": str(private / "home" / ".local")}))
    site.mkdir(parents=True)
    shutil.copytree(PACKAGE, site / "korvalab")
    env = {name: value for name, value in os.environ.items() if name not in ("PYTHONPATH", "MYPYPATH")}
    env["PYTHONUSERBASE"] = str(private / "home" / ".local")
    return env


def test_mypy_strict_passes_on_the_examples_and_knows_the_types(private, installed):
    done = run_mypy(*sorted(Path(PATHS["examples"]).glob("*.py")), env=installed)
    assert done.returncode == 0, done.stdout + done.stderr
    script = private / "student.py"
    script.write_text("import korvalab\n"
                      "board = korvalab.Board()\n"
                      "reveal_type(board.light)\n"
                      "reveal_type(board.read_all(check=True))\n"
                      "reveal_type(korvalab.volts(board.temp))\n"
                      "board.out1 = 2.5\n")
    done = run_mypy(script, env=installed)
    lines = done.stdout.splitlines()
    assert lines[:3] == [f'{script}:3: note: Revealed type is "builtins.int"',
                         f'{script}:4: note: Revealed type is "builtins.dict[builtins.str, builtins.int]"',
                         f'{script}:5: note: Revealed type is "builtins.float"'], done.stdout
    assert lines[3].startswith(f"{script}:6: error: Incompatible types in assignment"), done.stdout
    # Without the marker mypy looks further along the path, where a machine with
    # python3-korvalab installed has a typed copy of its own that then answers.
    typed = [folder for folder in site.getsitepackages() if (Path(folder) / "korvalab" / "py.typed").exists()]
    if typed:
        pytest.skip(f"this machine's installed korvalab in {typed[0]} has types of its own: "
                    "what the marker alone does cannot be seen here")
    (Path(installed["PYTHONUSERBASE"]).glob("**/korvalab/py.typed").__next__()).unlink()
    done = run_mypy(script, env=installed)
    assert "missing library stubs or py.typed marker" in done.stdout  # the marker is what made it work


def test_a_module_built_for_another_python_says_which(private):
    other = f"cpython-{sys.version_info.major}{sys.version_info.minor + 1}"
    copy = private / "site" / "korvalab"
    shutil.copytree(PACKAGE, copy)
    built = f"_core.{other}-{sysconfig.get_config_var('MULTIARCH')}.so"
    for this in copy.glob("_core.*.so"):
        this.rename(copy / built)
    env = dict(os.environ, PYTHONPATH=str(private / "site"))
    done = subprocess.run([sys.executable, "-c", "import korvalab"], env=env, capture_output=True, text=True,
                          timeout=60)
    assert done.returncode == 1
    message = done.stderr.strip().splitlines()[-1]
    version = f"{sys.version_info.major}.{sys.version_info.minor}"
    assert message == (
        f"ImportError: the korvalab module in {copy} is built for Python {sys.version_info.major}."
        f"{sys.version_info.minor + 1} ({built}), and this is Python {version} ({sys.executable}): run the script "
        f"with python{sys.version_info.major}.{sys.version_info.minor + 1}, or build the module for this Python "
        f"(cmake -DPython3_EXECUTABLE={sys.executable})")
