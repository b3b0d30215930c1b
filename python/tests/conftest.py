"""What the module's tests share: a private environment per test (home folder,
control registry, virtual boards), the board control registered in it, and the
korvasim tool on the same virtual board.

Each test case runs in its own interpreter (see ctest_cases.py), started with
the virtual board's libio.so first on LD_LIBRARY_PATH and the build tree's
package on PYTHONPATH; KORVA_PYTEST_PATHS names the build's files.
"""

import ctypes
import json
import os
import secrets
import shutil
import subprocess
import tempfile
from pathlib import Path

import pytest

PATHS = json.loads(Path(os.environ["KORVA_PYTEST_PATHS"]).read_text())


def hide_machine_settings():
    """Where this machine has /etc/korvalab (a lab's board setting, its ports
    file), the test's interpreter sees it empty, in a mount namespace of its
    own (as the C++ tests' isolate() does)."""
    settings = b"/etc/korvalab"
    if not os.path.exists(settings):
        return
    libc = ctypes.CDLL(None, use_errno=True)
    clone_newns, clone_newuser = 0x00020000, 0x10000000
    ms_rec, ms_private = 0x4000, 0x40000
    ms_nosuid, ms_nodev, ms_noexec = 2, 4, 8
    if libc.unshare(clone_newns) != 0:
        uid, gid = os.geteuid(), os.getegid()
        if libc.unshare(clone_newns | clone_newuser) != 0:
            pytest.fail(f"cannot hide this machine's /etc/korvalab: {os.strerror(ctypes.get_errno())}")
        Path("/proc/self/setgroups").write_text("deny")
        Path("/proc/self/uid_map").write_text(f"{uid} {uid} 1")
        Path("/proc/self/gid_map").write_text(f"{gid} {gid} 1")
    if (libc.mount(None, b"/", None, ms_rec | ms_private, None) != 0
            or libc.mount(b"tmpfs", settings, b"tmpfs", ms_nosuid | ms_nodev | ms_noexec, b"mode=0755,size=16k") != 0):
        pytest.fail(f"cannot hide this machine's /etc/korvalab: {os.strerror(ctypes.get_errno())}")


@pytest.fixture
def private(monkeypatch):
    """A folder of the test's own; HOME, XDG_DATA_HOME (the control registry)
    and KORVASIM_INSTANCE (the set of virtual boards) point into it. The
    machine's records and board settings (XDG_DATA_DIRS, XDG_CONFIG_DIRS, an
    installed package's), the user's and a launcher's are not the test's: they
    point into it too, at nothing, and /etc/korvalab is hidden. Removed, with the test's virtual boards, at
    the end."""
    root = Path(tempfile.mkdtemp(prefix="korva-pytest-"))
    instance = f"py{os.getpid()}x{secrets.randbelow(10**6)}"
    for folder in ("home", "data"):
        (root / folder).mkdir()
    monkeypatch.setenv("HOME", str(root / "home"))
    monkeypatch.setenv("XDG_DATA_HOME", str(root / "data"))
    monkeypatch.setenv("XDG_DATA_DIRS", str(root / "machine"))
    monkeypatch.setenv("XDG_CONFIG_HOME", str(root / "config"))
    monkeypatch.setenv("XDG_CONFIG_DIRS", str(root / "machine-config"))
    monkeypatch.delenv("KORVALAB_RECORDS", raising=False)
    monkeypatch.delenv("KORVALAB_BOARD", raising=False)
    monkeypatch.setenv("KORVASIM_INSTANCE", instance)
    hide_machine_settings()
    yield root
    shutil.rmtree(root, ignore_errors=True)
    for name in os.listdir("/dev/shm"):
        if f"-{instance}-" in name:
            os.unlink(os.path.join("/dev/shm", name))


def register(library):
    """Registers a control library in the private registry, as korva-regsvr does."""
    subprocess.run([PATHS["regsvr"], str(library)], check=True, capture_output=True)


@pytest.fixture
def registered(private):
    """The private environment with this build's board control registered."""
    register(PATHS["control"])
    return private


@pytest.fixture
def board(registered):
    import korvalab

    return korvalab.Board()


def korvasim(*args):
    """Runs korvasim on the test's virtual boards; returns what it printed."""
    done = subprocess.run([PATHS["korvasim"], *map(str, args)], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    return done.stdout.strip()


def control_copy(folder, driver=None):
    """A copy of the board control that looks for the bus driver only in its own
    folder, with `driver` (a path) put there as libKorva_i2c.so; registered."""
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    shutil.copy(PATHS["solo_control"], folder / "libKorvalab.so")
    if driver is not None:
        shutil.copy(driver, folder / "libKorva_i2c.so")
    register(folder / "libKorvalab.so")
    return folder
