"""What korvalab share's broker tests share: a world of the test's own (home
folders, virtual boards nobody else uses), a real mosquitto started on a free
loopback port with the package's korvalab.conf and korvalab.acl (paths made the
test's), logins made by `korvalab class add-pc`, sharers started through the
launcher on virtual boards of their own, and a subscriber (mosquitto_sub) as
the teacher. Every process a test starts is ended by its PID."""

import json
import os
import pwd
import secrets
import select
import signal
import socket
import subprocess
import tempfile
import time
from pathlib import Path

import pytest

PATHS = json.loads(Path(os.environ["KORVA_SHARE_PATHS"]).read_text())


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Broker:
    def __init__(self, world):
        self.world = world
        self.root = world.root / "broker"
        self.root.mkdir()
        self.passwd = self.root / "passwd"
        self.process = None
        self.port = None
        conf = Path(PATHS["conf"]).read_text()
        acl = self.root / "acl"
        acl.write_text(Path(PATHS["acl"]).read_text())
        # The package's settings, with the test's own port, files and no
        # persistence (a restart loses the retained runs: what is received
        # after it was sent after it).
        self.conf_text = (conf.replace("listener 1883", "listener {port} 127.0.0.1")
                          .replace("/etc/mosquitto/korvalab.passwd", str(self.passwd))
                          .replace("/etc/mosquitto/korvalab.acl", str(acl))
                          + "persistence false\nlog_dest file {log}\nlog_type all\n"
                          # As root (CI), mosquitto would become the user mosquitto, who cannot
                          # read the test's private folder: it stays the test's user.
                          + f"user {pwd.getpwuid(os.geteuid()).pw_name}\n")
        assert "allow_anonymous false" in conf and "listener {port} 127.0.0.1" in self.conf_text

    def add(self, name):
        """A login made by korvalab class add-pc (add-teacher for the teacher); its password file."""
        stored = self.root / f"{name}.password"
        words = ["add-teacher"] if name == "teacher" else ["add-pc", name]
        done = subprocess.run([PATHS["korvalab"], "class", *words, "--password-file", str(self.passwd),
                               "--store", str(stored)], env=self.world.env, capture_output=True, text=True)
        assert done.returncode == 0, done.stderr
        assert stored.stat().st_mode & 0o777 == 0o600
        return stored

    def start(self):
        for _ in range(5):
            port = self.port or free_port()
            conf = self.root / "mosquitto.conf"
            log = self.root / f"mosquitto-{time.monotonic_ns()}.log"
            conf.write_text(self.conf_text.format(port=port, log=log))
            self.process = subprocess.Popen(["/usr/sbin/mosquitto", "-c", str(conf)],
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            end = time.monotonic() + 5
            while time.monotonic() < end and self.process.poll() is None:
                try:
                    socket.create_connection(("127.0.0.1", port), timeout=0.2).close()
                    self.port = port
                    self.log = log
                    return
                except OSError:
                    time.sleep(0.02)
            self.stop()
            if self.port:  # the same port again after a restart: wait for it
                time.sleep(0.2)
        raise AssertionError("mosquitto did not start")

    def stop(self, sig=signal.SIGKILL):
        if self.process and self.process.poll() is None:
            os.kill(self.process.pid, sig)
            self.process.wait()


class Pc:
    """korvalab --virtual --no-panel share ... on a virtual board of its own."""

    def __init__(self, world, name, args):
        self.name = name
        self.env = dict(world.env)
        self.env["KORVASIM_INSTANCE"] = f"{world.instance}{name}"
        home = world.root / "pc" / name
        for folder in ("home", "state", "config"):
            (home / folder).mkdir(parents=True)
        self.env.update(HOME=str(home / "home"), XDG_STATE_HOME=str(home / "state"),
                        XDG_CONFIG_HOME=str(home / "config"))
        self.outbox = home / "state" / "korvalab" / "outbox"
        self.err = home / "share.err"
        self.args = args
        self.process = None

    def start(self):
        with open(self.err, "a") as err:
            self.process = subprocess.Popen([PATHS["korvalab"], "--virtual", "--no-panel", "share", *self.args],
                                            env=self.env, stdout=subprocess.PIPE, stderr=err)
        line = self.process.stdout.readline().decode()
        assert line.startswith("Sharing the board as"), (line, self.err.read_text())
        return self

    def korvasim(self, *args):
        done = subprocess.run([PATHS["korvasim"], *map(str, args)], env=self.env, capture_output=True, text=True)
        assert done.returncode == 0, done.stderr
        return done.stdout

    def share_run(self, csv_path):
        return subprocess.run([PATHS["korvalab"], "--virtual", "--no-panel", "share", *self.args,
                               "--run", str(csv_path)], env=self.env, capture_output=True, text=True, timeout=30)

    def stop(self, sig=signal.SIGTERM):
        if self.process and self.process.poll() is None:
            os.kill(self.process.pid, sig)
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                os.kill(self.process.pid, signal.SIGKILL)
                self.process.wait()


class Subscriber:
    """mosquitto_sub as USER on TOPIC: each message's time of arrival, topic and payload."""

    def __init__(self, world, broker, user, password_file, topic="korvalab/v1/#"):
        password = Path(password_file).read_text().strip()
        # %U: the time of arrival, %x: the payload in hex, one message a line whatever it holds.
        self.process = subprocess.Popen(
            ["mosquitto_sub", "-h", "127.0.0.1", "-p", str(broker.port), "-u", user, "-P", password,
             "-i", f"sub{secrets.token_hex(4)}", "-q", "1", "-t", topic, "-F", "%U\t%t\t%r\t%x"],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.messages = []
        self._rest = b""

    def read(self, seconds, until=None):
        end = time.monotonic() + seconds
        fd = self.process.stdout.fileno()
        while time.monotonic() < end:
            ready, _, _ = select.select([fd], [], [], 0.05)
            if ready:
                chunk = os.read(fd, 1 << 20)
                if not chunk:
                    break
                self._rest += chunk
                *lines, self._rest = self._rest.split(b"\n")
                for line in lines:
                    stamp, topic, retained, payload = line.decode().split("\t")
                    self.messages.append((float(stamp), topic, retained == "1", bytes.fromhex(payload)))
            if until and until(self.messages):
                return True
        return bool(until and until(self.messages))

    def of(self, topic):
        return [m for m in self.messages if m[1] == topic]

    def stop(self):
        if self.process.poll() is None:
            os.kill(self.process.pid, signal.SIGKILL)
            self.process.wait()


class World:
    def __init__(self, root):
        self.root = root
        self.instance = f"share{os.getpid()}x{secrets.randbelow(10**6)}"
        self.env = {k: v for k, v in os.environ.items() if k not in ("KORVALAB_RECORDS", "KORVALAB_BOARD")}
        for folder in ("home", "data", "machine", "machine-config"):
            (root / folder).mkdir()
        self.env.update(HOME=str(root / "home"), XDG_DATA_HOME=str(root / "data"), XDG_DATA_DIRS=str(root / "machine"),
                        XDG_CONFIG_DIRS=str(root / "machine-config"))
        self.env.pop("DISPLAY", None)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.brokers, self.pcs, self.subscribers = [], [], []

    def broker(self):
        broker = Broker(self)
        self.brokers.append(broker)
        return broker

    def pc(self, name, broker, password_file, class_name="phys"):
        pc = Pc(self, name, ["--broker", f"127.0.0.1:{broker.port}", "--class", class_name, "--name", name,
                             "--password-file", str(password_file)])
        self.pcs.append(pc)
        return pc

    def subscriber(self, broker, user, password_file, topic="korvalab/v1/#"):
        sub = Subscriber(self, broker, user, password_file, topic)
        self.subscribers.append(sub)
        return sub

    def close(self):
        for sub in self.subscribers:
            sub.stop()
        for pc in self.pcs:
            pc.stop(signal.SIGKILL)
        for broker in self.brokers:
            broker.stop()
        for name in os.listdir("/dev/shm"):
            if f"-{self.instance}" in name:
                try:
                    os.unlink(os.path.join("/dev/shm", name))
                except OSError:
                    pass


@pytest.fixture
def world():
    # A folder of the test's own, removed at its end: pytest's tmp_path would
    # leave its pytest-of-USER folder behind in the temporary folder.
    with tempfile.TemporaryDirectory(prefix="korva-share-", ignore_cleanup_errors=True) as root:
        w = World(Path(root))
        try:
            yield w
        finally:
            w.close()
