"""The teacher's page (korvalab serve --class) with the real programs: a
mosquitto of the test's own (share/tests' fixture: the package's settings on a
free loopback port, logins by korvalab class add-pc), lab PCs that are
korvalab share processes on virtual boards of their own, the page in Chromium
headless under Selenium."""

import importlib.machinery
import io
import os
import select
import signal
import subprocess
import time
import types
from pathlib import Path

import openpyxl
import pytest
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

from conftest import PATHS, WebSocket, http

# The broker and the PCs as korvalab share's own tests make them.
_loader = importlib.machinery.SourceFileLoader("share_world", str(PATHS["share_conftest"]))
share_world = types.ModuleType(_loader.name)
share_world.__file__ = _loader.path
_loader.exec_module(share_world)

CLASS = "phys"


class ClassPage:
    """korvalab serve --class CLASS --broker ... --port 0 as the teacher."""

    def __init__(self, world, broker, password_file, *args):
        self.errors = world.root / f"class-{len(world.servers)}.err"
        with open(self.errors, "w") as errors:
            self.process = subprocess.Popen(
                [PATHS["korvalab"], "--virtual", "--no-panel", "serve", "--port", "0", "--class", CLASS,
                 "--broker", f"127.0.0.1:{broker.port}", "--password-file", str(password_file), *args],
                env=world.env, stdout=subprocess.PIPE, stderr=errors)
        world.servers.append(self)
        fd = self.process.stdout.fileno()
        ready, _, _ = select.select([fd], [], [], 20)
        out = os.read(fd, 4096).decode().splitlines() if ready else []
        line = out[0] if out else ""
        assert line.startswith("http://"), (line, self.errors.read_text())
        self.address = line
        self.port = int(line.split(":")[2].split("/")[0])

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        return self.process.returncode


@pytest.fixture
def room(world):
    """A broker with the teacher's login, the share fixture's world in the same folder."""
    (world.root / "class").mkdir()
    shared = share_world.World(world.root / "class")
    broker = shared.broker()
    teacher = broker.add("teacher")
    yield shared, broker, teacher
    shared.close()


def start_pcs(shared, broker, *names, logins=()):
    """The broker started with a login for each PC (and each of `logins`), then the PCs' sharers."""
    passwords = {name: broker.add(name) for name in (*names, *logins)}
    broker.start()
    pcs = [shared.pc(name, broker, passwords[name], class_name=CLASS).start() for name in names]
    return pcs, passwords


def open_page(world, page):
    driver = world.browser()
    driver.get(page.address)
    WebDriverWait(driver, 20).until(
        lambda d: d.find_element(By.ID, "broker").get_attribute("data-state") == "connected")
    return driver


def tile(driver, name):
    found = driver.find_elements(By.ID, f"tile-{name}")
    return found[0] if found else None


def tile_count(driver, name):
    t = tile(driver, name)
    return t.find_element(By.CLASS_NAME, "value").get_attribute("data-count") if t else None


def tile_online(driver, name):
    t = tile(driver, name)
    return t.get_attribute("data-online") if t else None


def test_each_pc_has_a_tile_with_its_live_value_and_a_killed_one_shows_offline(world, room):
    shared, broker, teacher = room
    (pc07, pc08), _ = start_pcs(shared, broker, "pc07", "pc08")
    page = ClassPage(world, broker, teacher)
    driver = open_page(world, page)
    WebDriverWait(driver, 20).until(lambda d: tile_online(d, "pc07") == "true" and tile_online(d, "pc08") == "true")
    # The chosen input is v; a value set on PC 7's board shows in its tile, and only there.
    pc07.korvasim("set", "v", 200)
    pc08.korvasim("set", "v", 40)
    WebDriverWait(driver, 10).until(lambda d: tile_count(d, "pc07") == "200" and tile_count(d, "pc08") == "40")
    assert tile(driver, "pc07").find_element(By.CLASS_NAME, "value").text == "3.91 V"
    # Another input chosen: the tiles show it.
    pc07.korvasim("set", "light", 77)
    driver.find_element(By.CSS_SELECTOR, "#input option[value='1']").click()
    WebDriverWait(driver, 10).until(lambda d: tile_count(d, "pc07") == "77")
    # A click enlarges the tile to the full graph.
    driver.find_element(By.CSS_SELECTOR, "#tile-pc07 .name").click()
    WebDriverWait(driver, 10).until(
        lambda d: d.execute_script("return !!document.querySelector('#detail-graph canvas')"))
    assert "pc07" in driver.find_element(By.ID, "detail-heading").text
    # PC 8 unplugged (killed): the broker's last will shows it offline; PC 7 goes on.
    pc08.stop(signal.SIGKILL)
    WebDriverWait(driver, 15).until(lambda d: tile_online(d, "pc08") == "false")
    assert tile_online(driver, "pc07") == "true"
    # A second browser, opened now, sees the same class at once.
    late = open_page(world, page)
    WebDriverWait(late, 10).until(lambda d: tile_online(d, "pc08") == "false" and tile_online(d, "pc07") == "true")
    assert page.process.poll() is None


def a_run(path, samples, offset):
    lines = ["t_s,temp,light,v,v_V"]
    for s in range(samples):
        count = (s * 7 + offset) % 256
        lines.append(f"{s * 0.1:.6f},{offset},{s % 256},{count},{count / 51.2:.4f}")
    path.write_text("\n".join(lines) + "\n")
    return lines


def test_the_runs_collected_read_back_in_one_workbook_a_sheet_per_group(world, room):
    shared, broker, teacher = room
    (pc01, pc02), _ = start_pcs(shared, broker, "pc01", "pc02")
    page = ClassPage(world, broker, teacher)
    driver = open_page(world, page)
    # pc02's run is long enough to come in two chunks.
    runs = {"pc01": a_run(world.root / "pc01.csv", 50, 10), "pc02": a_run(world.root / "pc02.csv", 9000, 20)}
    for pc in (pc01, pc02):
        done = pc.share_run(world.root / f"{pc.name}.csv")
        assert done.returncode == 0, done.stderr
    WebDriverWait(driver, 20).until(
        lambda d: all("samples" in tile(d, n).find_element(By.CLASS_NAME, "run").text for n in ("pc01", "pc02")))
    assert "9000 samples" in tile(driver, "pc02").find_element(By.CLASS_NAME, "run").text
    # The runs of both groups overlaid.
    for name in ("pc01", "pc02"):
        driver.find_element(By.CSS_SELECTOR, f"#tile-{name} .pick").click()
    driver.find_element(By.ID, "compare").click()
    WebDriverWait(driver, 10).until(
        lambda d: d.execute_script("return document.querySelector('#detail-graph') && "
                                   "document.querySelector('#detail-graph').textContent.includes('pc02')"))
    assert driver.find_element(By.ID, "collect").get_attribute("href").endswith("/class-runs.xlsx")
    status, headers, body = http(page.port, "/class-runs.xlsx")
    assert status == 200 and "attachment" in headers["content-disposition"]
    book = openpyxl.load_workbook(io.BytesIO(body), read_only=True)
    assert book.sheetnames == ["Summary", "pc01", "pc02"]
    summary = list(book["Summary"].iter_rows(values_only=True))
    assert summary[0][:5] == ("Group", "Run", "Started", "Samples", "Seconds")
    assert [(row[0], row[3]) for row in summary[1:]] == [("pc01", 50), ("pc02", 9000)]
    for name, lines in runs.items():
        rows = list(book[name].iter_rows(values_only=True))
        assert rows[0][0].startswith("Run ")
        assert rows[1][:5] == tuple(lines[0].split(","))
        got = [tuple(float(v) for v in row[:5]) for row in rows[2:]]
        want = [tuple(float(v) for v in line.split(",")) for line in lines[1:]]
        assert got == want


def publish(broker, user, password_file, topic, payload):
    password = Path(password_file).read_text().strip()
    done = subprocess.run(["mosquitto_pub", "-h", "127.0.0.1", "-p", str(broker.port), "-u", user, "-P", password,
                           "-q", "1", "-t", topic, "-s"], input=payload, capture_output=True, timeout=10)
    assert done.returncode == 0, done.stderr


def dropped(driver):
    return int(driver.find_element(By.ID, "dropped").get_attribute("data-count") or 0)


def test_a_malformed_or_oversized_message_is_dropped_and_counted_and_nothing_breaks(world, room):
    shared, broker, teacher = room
    (pc05,), passwords = start_pcs(shared, broker, "pc05", logins=("pc09",))
    rogue = passwords["pc09"]
    page = ClassPage(world, broker, teacher)
    driver = open_page(world, page)
    WebDriverWait(driver, 20).until(lambda d: tile_online(d, "pc05") == "true")
    good = ('{"v":1,"seq":1,"time":1767571200.5,"unit":"counts","counts":{"temp":1,"light":2,"r":3,"v":4,'
            '"ext1":5,"ext2":6,"ext3":7,"ext4":8},"missed":0}')
    base = f"korvalab/v1/{CLASS}/pc09"
    bad = [
        (f"{base}/live", b"{not json"),
        (f"{base}/live", good.replace('"v":4', '"v":256').encode()),        # a count past 255
        (f"{base}/live", good.replace('"counts"', '"c"').encode()),          # no counts
        (f"{base}/live", good.encode() + b" " * 3000),                        # too large
        (f"{base}/status", b"maybe"),
        (f"{base}/runs/12", b'{"v":1,"run":13,"bytes":10,"chunks":1,"format":"csv"}'),  # not its topic's run
        (f"{base}/runs/007", b"x"),                                           # an id with a leading zero
        (f"{base}/other", b"x"),
    ]
    for topic, payload in bad:
        publish(broker, "pc09", rogue, topic, payload)
    WebDriverWait(driver, 10).until(lambda d: dropped(d) == len(bad))
    # None of them made a tile; a well-formed message of the same PC does.
    assert tile(driver, "pc09") is None
    publish(broker, "pc09", rogue, f"{base}/live", good.encode())
    WebDriverWait(driver, 10).until(lambda d: tile_count(d, "pc09") == "4")
    # The server and the page go on: a real PC's value still arrives.
    pc05.korvasim("set", "v", 123)
    WebDriverWait(driver, 10).until(lambda d: tile_count(d, "pc05") == "123")
    assert dropped(driver) == len(bad) and page.process.poll() is None


def test_the_page_comes_back_after_the_brokers_restart(world, room):
    shared, broker, teacher = room
    (pc03,), _ = start_pcs(shared, broker, "pc03")
    page = ClassPage(world, broker, teacher)
    driver = open_page(world, page)
    WebDriverWait(driver, 20).until(lambda d: tile_online(d, "pc03") == "true")
    broker.stop()
    WebDriverWait(driver, 15).until(lambda d: d.find_element(By.ID, "broker").get_attribute("data-state") == "down")
    time.sleep(1)
    broker.start()  # the same port
    WebDriverWait(driver, 40).until(
        lambda d: d.find_element(By.ID, "broker").get_attribute("data-state") == "connected")
    pc03.korvasim("set", "v", 77)
    WebDriverWait(driver, 40).until(lambda d: tile_count(d, "pc03") == "77" and tile_online(d, "pc03") == "true")
    assert page.process.poll() is None


def test_the_class_page_keeps_the_servers_rules(world, room):
    shared, broker, teacher = room
    broker.start()
    page = ClassPage(world, broker, teacher)
    status, headers, body = http(page.port, "/")
    assert status == 200 and b"class.js" not in body and b"Collect the runs" in body
    assert "frame-ancestors 'none'" in headers["content-security-policy"]
    for target in ("/recording.csv", "/../etc/passwd", "/class.html", "/class.js"):
        assert http(page.port, target)[0] == 404, target
    assert http(page.port, "/", host="evil.example:80")[0] == 403
    assert WebSocket(page.port, "/live", origin="http://evil.example").status == 403
    ws = WebSocket(page.port, "/live")
    assert ws.status == 101 and ws.receive_type("hello")["class"] == CLASS
    # Anything but a run's request closes the socket.
    ws.send_json({"type": "out", "output": 0, "value": 1})
    assert ws.receive_type("never", timeout=5) is None and ws.close_code == 1008
    # At most 64 browsers.
    sockets = [WebSocket(page.port, "/live") for _ in range(64)]
    assert sorted({s.status for s in sockets}) == [101]
    extra = WebSocket(page.port, "/live")
    assert extra.status == 503 or extra.receive(timeout=5) is None
    for s in sockets:
        s.close()
    # With --lan nothing without the view code.
    lan = ClassPage(world, broker, teacher, "--lan")
    assert http(lan.port, "/")[0] == 403
    prefix = "/" + lan.address.split("/", 3)[3]
    assert http(lan.port, prefix)[0] == 200


def test_a_bad_class_command_line_is_refused_saying_why(world, room):
    shared, broker, teacher = room
    for args, said in ((["--class", "a/b", "--broker", "127.0.0.1"], "class 'a/b'"),
                       (["--class", "lab"], "--broker"),
                       (["--broker", "127.0.0.1", "--user", "te acher"], "--user"),
                       (["--broker", "127.0.0.1", "--password-file", str(world.root / "none")], "none")):
        done = subprocess.run([PATHS["korvalab"], "--virtual", "--no-panel", "serve", "--port", "0", *args],
                              env=world.env, capture_output=True, text=True, timeout=20)
        assert done.returncode == 64 and said in done.stderr, (args, done.stderr)


def test_with_tls_the_page_hears_only_the_broker_its_authority_signed(world, room):
    shared, broker, teacher = room
    certs = {}
    for name in ("broker", "other"):
        cert, key = broker.root / f"{name}.crt", broker.root / f"{name}.key"
        done = subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                               "-subj", f"/CN={name}", "-addext", "subjectAltName=IP:127.0.0.1",
                               "-keyout", str(key), "-out", str(cert)], capture_output=True, text=True)
        assert done.returncode == 0, done.stderr
        certs[name] = (cert, key)
    cert, key = certs["broker"]
    # The package's TLS block as an admin enables it, in place of the plain listener.
    broker.conf_text = (broker.conf_text.replace("#listener 8883", "#")
                        .replace("#cafile /etc/mosquitto/certs/ca.crt", f"cafile {cert}")
                        .replace("#certfile /etc/mosquitto/certs/broker.crt", f"certfile {cert}")
                        .replace("#keyfile /etc/mosquitto/certs/broker.key", f"keyfile {key}"))
    password = broker.add("pc04")
    broker.start()
    pc = shared.pc("pc04", broker, password, class_name=CLASS)
    pc.args += ["--cafile", str(cert)]
    pc.start()
    page = ClassPage(world, broker, teacher, "--cafile", str(cert))
    driver = open_page(world, page)
    WebDriverWait(driver, 20).until(lambda d: tile_online(d, "pc04") == "true")
    pc.korvasim("set", "v", 99)
    WebDriverWait(driver, 10).until(lambda d: tile_count(d, "pc04") == "99")
    # Another authority: the page never connects, and says why once.
    wrong = ClassPage(world, broker, teacher, "--cafile", str(certs["other"][0]))
    status, _, body = http(wrong.port, "/")
    assert status == 200
    ws = WebSocket(wrong.port, "/live")
    hello = ws.receive_type("hello")
    assert hello["broker"] is False and hello["pcs"] == []
    time.sleep(2.5)
    said = wrong.errors.read_text()
    assert said.count("certificate verify failed") == 1, said
    assert "listening to the class" not in said
