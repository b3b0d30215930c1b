"""What korvalab serve's tests share: a world of the test's own (home folder,
settings, a virtual board nobody else uses), the real server started through
the launcher on a free port, korvasim on the same board, a small WebSocket
client, and Chromium headless under Selenium."""

import base64
import json
import os
import secrets
import select
import shutil
import socket
import struct
import subprocess
import tempfile
import time
from pathlib import Path

import pytest

PATHS = json.loads(Path(os.environ["KORVA_SERVE_PATHS"]).read_text())


class World:
    def __init__(self, root):
        self.root = root
        self.instance = f"serve{os.getpid()}x{secrets.randbelow(10**6)}"
        self.env = {k: v for k, v in os.environ.items() if k not in ("KORVALAB_RECORDS", "KORVALAB_BOARD")}
        for folder in ("home", "data", "config", "machine", "machine-config", "downloads"):
            (root / folder).mkdir()
        self.env.update(HOME=str(root / "home"), XDG_DATA_HOME=str(root / "data"),
                        XDG_DATA_DIRS=str(root / "machine"), XDG_CONFIG_HOME=str(root / "config"),
                        XDG_CONFIG_DIRS=str(root / "machine-config"), KORVASIM_INSTANCE=self.instance)
        self.env.pop("DISPLAY", None)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.servers = []
        self.browsers = []

    def korvasim(self, *args):
        done = subprocess.run([PATHS["korvasim"], *map(str, args)], env=self.env, capture_output=True, text=True)
        assert done.returncode == 0, done.stderr
        return done.stdout.strip()

    def serve(self, *args, board="--virtual"):
        return Server(self, list(map(str, args)), board)

    def browser(self, language="en-US", width=1280, height=900, phone=False):
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service

        options = webdriver.ChromeOptions()
        options.binary_location = PATHS["chromium"]
        profile = tempfile.mkdtemp(prefix="profile-", dir=self.root)
        for argument in ("--headless", "--disable-gpu", "--disable-background-networking",
                         "--disable-component-update", "--disable-sync", "--no-first-run",
                         "--disable-dev-shm-usage", "--disable-background-timer-throttling",
                         "--disable-renderer-backgrounding", "--disable-backgrounding-occluded-windows",
                         f"--user-data-dir={profile}", f"--window-size={width},{height}", f"--lang={language}"):
            options.add_argument(argument)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        options.add_experimental_option("prefs", {
            "intl.accept_languages": language,
            "download.default_directory": str(self.root / "downloads"),
            "download.prompt_for_download": False,
        })
        if phone:  # a phone's screen: its width in CSS pixels, three device pixels each
            options.add_experimental_option("mobileEmulation", {
                "deviceMetrics": {"width": width, "height": height, "pixelRatio": 3.0, "touch": True}})
        driver = webdriver.Chrome(service=Service(PATHS["chromedriver"]), options=options)
        self.browsers.append(driver)
        return driver

    def close(self):
        for driver in self.browsers:
            try:
                driver.quit()
            except Exception:
                pass
        for server in self.servers:
            server.stop()
        for name in os.listdir("/dev/shm"):
            if f"-{self.instance}-" in name:
                try:
                    os.unlink(os.path.join("/dev/shm", name))
                except OSError:
                    pass


class Server:
    """korvalab --virtual --no-panel serve --port 0 ARGS..., its first lines read."""

    def __init__(self, world, args, board):
        self.errors = world.root / f"serve-{len(world.servers)}.err"
        with open(self.errors, "w") as errors:
            self.process = subprocess.Popen(
                [PATHS["korvalab"], *([board] if board else []), "--no-panel", "serve", "--port", "0", *args],
                env=world.env, stdout=subprocess.PIPE, stderr=errors)
        world.servers.append(self)  # stopped at the end, also when it fails to start
        self._out = b""
        self.address = self._line()
        assert self.address.startswith("http://"), self.address
        control = self._line()
        assert control.startswith("Control code for the outputs: "), control
        self.control_code = control.rsplit(" ", 1)[1]
        rest = self.address[len("http://"):]
        hostport, _, path = rest.partition("/")
        self.host, _, port = hostport.rpartition(":")
        self.port = int(port)
        self.prefix = "/" + path  # "/" or "/CODE/"

    def _line(self, timeout=20):
        end = time.monotonic() + timeout
        fd = self.process.stdout.fileno()
        while b"\n" not in self._out and time.monotonic() < end:
            ready, _, _ = select.select([fd], [], [], 0.2)
            if ready:
                chunk = os.read(fd, 4096)
                if not chunk:
                    break
                self._out += chunk
            elif self.process.poll() is not None:
                break
        if b"\n" in self._out:
            line, _, self._out = self._out.partition(b"\n")
            return line.decode()
        pytest.fail(f"korvalab serve printed no line: status {self.process.poll()}, {self.errors.read_text()}")

    def said(self):
        """What it wrote on standard error so far."""
        return self.errors.read_text()

    def rss_kb(self):
        for line in Path(f"/proc/{self.process.pid}/status").read_text().splitlines():
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
        return 0

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        return self.process.returncode


def http(port, target, method="GET", headers=None, host=None):
    """One raw HTTP/1.1 request (the target as given: no client tidies it);
    returns (status, headers, body)."""
    headers = dict(headers or {})
    headers.setdefault("Host", host or f"127.0.0.1:{port}")
    headers.setdefault("Connection", "close")
    request = f"{method} {target} HTTP/1.1\r\n" + "".join(f"{k}: {v}\r\n" for k, v in headers.items()) + "\r\n"
    with socket.create_connection(("127.0.0.1", port), timeout=10) as s:
        s.sendall(request.encode("latin-1"))
        data = b""
        while True:
            chunk = s.recv(65536)
            if not chunk:
                break
            data += chunk
            head, sep, body = data.partition(b"\r\n\r\n")
            if sep:
                lines = head.decode("latin-1").split("\r\n")
                fields = {k.lower(): v.strip() for k, _, v in (l.partition(":") for l in lines[1:])}
                if "content-length" in fields and len(body) >= int(fields["content-length"]):
                    break
    head, _, body = data.partition(b"\r\n\r\n")
    lines = head.decode("latin-1").split("\r\n")
    status = int(lines[0].split()[1])
    fields = {k.lower(): v.strip() for k, _, v in (l.partition(":") for l in lines[1:])}
    return status, fields, body


class WebSocket:
    """The client side of RFC 6455, as small as the tests need."""

    def __init__(self, port, target, origin=None, host=None, receive_buffer=None):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        if receive_buffer:
            self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, receive_buffer)
        self.sock.settimeout(10)
        self.sock.connect(("127.0.0.1", port))
        host = host or f"127.0.0.1:{port}"
        key = base64.b64encode(secrets.token_bytes(16)).decode()
        request = (f"GET {target} HTTP/1.1\r\nHost: {host}\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                   f"Sec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n")
        if origin is not False:
            request += f"Origin: {origin or 'http://' + host}\r\n"
        self.sock.sendall((request + "\r\n").encode())
        head = b""
        while b"\r\n\r\n" not in head:
            chunk = self.sock.recv(1)
            if not chunk:
                break
            head += chunk
        self.status = int(head.split(b" ", 2)[1]) if head else 0
        self.buffer = b""
        self.close_code = None

    def send(self, text, opcode=1):
        payload = text.encode() if isinstance(text, str) else text
        header = bytes([0x80 | opcode])
        n = len(payload)
        if n < 126:
            header += bytes([0x80 | n])
        elif n < 65536:
            header += bytes([0x80 | 126]) + struct.pack("!H", n)
        else:
            header += bytes([0x80 | 127]) + struct.pack("!Q", n)
        mask = secrets.token_bytes(4)
        self.sock.sendall(header + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(payload)))

    def send_json(self, message):
        self.send(json.dumps(message))

    def _read(self, n):
        while len(self.buffer) < n:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise ConnectionError("closed")
            self.buffer += chunk
        data, self.buffer = self.buffer[:n], self.buffer[n:]
        return data

    def receive(self, timeout=10):
        """The next text message (a dict); None once the server closed."""
        self.sock.settimeout(timeout)
        try:
            while True:
                first, second = self._read(2)
                opcode, n = first & 0x0F, second & 0x7F
                if n == 126:
                    n = struct.unpack("!H", self._read(2))[0]
                elif n == 127:
                    n = struct.unpack("!Q", self._read(8))[0]
                payload = self._read(n)
                if opcode == 8:
                    self.close_code = struct.unpack("!H", payload[:2])[0] if len(payload) >= 2 else 1005
                    return None
                if opcode == 1:
                    return json.loads(payload)
        except (ConnectionError, OSError):
            return None

    def receive_type(self, kind, timeout=10):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            message = self.receive(max(0.1, end - time.monotonic()))
            if message is None:
                return None
            if message.get("type") == kind:
                return message
        return None

    def close(self):
        self.sock.close()


@pytest.fixture
def world():
    root = Path(tempfile.mkdtemp(prefix="korva-serve-"))
    w = World(root)
    yield w
    w.close()
    shutil.rmtree(root, ignore_errors=True)
