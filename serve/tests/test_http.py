"""The real server over plain HTTP and WebSockets: what each request gets, the
codes, the Origin, the browsers' messages, the limits on browsers."""

import csv
import gzip
import io
import time
from pathlib import Path

import openpyxl

from conftest import PATHS, WebSocket, http

DYGRAPHS = Path(PATHS["dygraphs"])


def hello(ws):
    message = ws.receive_type("hello")
    assert message is not None, f"no hello (status {ws.status}, close {ws.close_code})"
    return message


def test_only_the_pages_files_are_served(world):
    server = world.serve()
    assert server.address == f"http://127.0.0.1:{server.port}/"
    port = server.port
    table = [
        ("GET", "/", 200), ("GET", "/index.html", 200), ("GET", "/app.js", 200), ("GET", "/style.css", 200),
        ("GET", "/dygraph.min.js", 200), ("GET", "/dygraph.min.css", 200), ("GET", "/app.js?v=2", 200),
        ("GET", "/../../../../etc/passwd", 404), ("GET", "/%2e%2e/%2e%2e/etc/passwd", 404),
        ("GET", "/%2E%2E%2F%2E%2E%2Fetc%2Fpasswd", 404), ("GET", "/..%2f..%2fetc/passwd", 404),
        ("GET", "/./app.js", 404), ("GET", "//etc/passwd", 404), ("GET", "/dygraph.js", 404),
        ("GET", "/dygraph.min.js.map", 404), ("GET", "/extras/smooth-plotter.js", 404),
        ("GET", "/src/dygraph.js", 404), ("GET", "/dist/dygraph.min.js", 404),
        ("GET", "/index.html%00", 404), ("GET", "/recording.csv", 404), ("GET", "/live", 400),
        ("POST", "/", 405), ("PUT", "/app.js", 405), ("DELETE", "/app.js", 405),
        ("GET", "http://127.0.0.1/etc/passwd", 404),
    ]
    for method, target, status in table:
        got, headers, body = http(port, target, method)
        assert got == status, (method, target, got)
        assert b"root:" not in body
        assert headers["x-content-type-options"] == "nosniff"
        assert "script-src 'self'" in headers["content-security-policy"]
    status, headers, body = http(port, "/dygraph.min.js")
    assert body == (DYGRAPHS / "dygraph.min.js").read_bytes()
    assert headers["content-type"].startswith("text/javascript")
    assert "content-encoding" not in headers
    # Gzipped for a browser that takes it: a phone on a slow network.
    status, headers, packed = http(port, "/dygraph.min.js", headers={"Accept-Encoding": "gzip, deflate"})
    assert headers["content-encoding"] == "gzip"
    assert gzip.decompress(packed) == body and len(packed) < len(body) / 2
    # A page of another site whose name was made to point at 127.0.0.1.
    for host in (f"evil.example:{port}", f"127.0.0.1:{port + 1}", "127.0.0.1"):
        assert http(port, "/", host=host)[0] == 403, host


def test_the_page_weighs_little_beside_dygraphs(world):
    server = world.serve()
    weight = sum(len(http(server.port, "/" + name)[2]) for name in ("", "app.js", "style.css"))
    assert weight <= 300 * 1024, weight


def test_on_the_network_nothing_is_served_without_the_view_code(world):
    server = world.serve("--lan")
    code = server.prefix.strip("/")
    assert len(code) == 12, server.address
    host = f"{server.host}:{server.port}"
    wrong = code[::-1] if code[::-1] != code else "a" * 12
    table = [
        ("/", 403), ("/index.html", 403), ("/app.js", 403), ("/live", 403), (f"/{wrong}/", 403),
        (f"/{code[:-1]}/", 403), (f"/{code.upper()}/", 403), (f"/{code}", 403), (f"/x/../{code}/", 403),
        (f"/{code}/", 200), (f"/{code}/app.js", 200), (f"/{code}/dygraph.min.js", 200),
        (f"/{code}/../app.js", 404), (f"/{code}/%2e%2e/{code}/app.js", 404),
    ]
    for target, status in table:
        assert http(server.port, target, host=host)[0] == status, target
    # The WebSocket: refused with 403 before the upgrade without the code.
    assert WebSocket(server.port, "/live", host=host).status == 403
    assert WebSocket(server.port, f"/{wrong}/live", host=host).status == 403
    ws = WebSocket(server.port, f"/{code}/live", host=host)
    assert ws.status == 101
    assert hello(ws)["inputs"] == ["temp", "light", "r", "v", "ext1", "ext2", "ext3", "ext4"]
    # On the virtual board: no warning about the real outputs.
    assert "real board" not in server.said()


def test_a_websocket_from_another_page_is_refused(world):
    server = world.serve()
    port = server.port
    for origin in (f"http://evil.example:{port}", "null", f"https://127.0.0.1:{port}", False):
        assert WebSocket(port, "/live", origin=origin).status == 403, origin
    assert WebSocket(port, "/live", host=f"evil.example:{port}").status == 403
    assert WebSocket(port, "/app.js").status == 400
    assert WebSocket(port, "/live").status == 101


def test_a_browsers_messages_are_capped_and_checked(world):
    server = world.serve()
    bad = [
        ('{"type":"control","code":"' + "a" * 400 + '"}', 1009),  # too long: never read
        ("not json", 1008),
        ('{"type":"out","output":0,"value":300}', 1008),
        ('{"type":"shutdown"}', 1008),
        (b"\x00\x01", 1003),
    ]
    for text, code in bad:
        ws = WebSocket(server.port, "/live")
        hello(ws)
        ws.send(text, opcode=2 if isinstance(text, bytes) else 1)
        while ws.receive(5) is not None:
            pass
        assert ws.close_code == code, (text, ws.close_code)
    # A flood of messages closes the socket too: more than the burst of 40 at
    # once (and no more than the server reads at once, so that its close
    # reaches the test before the connection is reset for unread data).
    ws = WebSocket(server.port, "/live")
    hello(ws)
    for _ in range(60):
        ws.send_json({"type": "record", "on": False})
    while ws.receive(5) is not None:
        pass
    assert ws.close_code == 1008
    # The server itself lives on.
    assert http(server.port, "/")[0] == 200


def test_the_outputs_need_the_control_code(world):
    server = world.serve()
    world.korvasim("set", "v", 0)
    ws = WebSocket(server.port, "/live")
    assert hello(ws)["control"] is False
    ws.send_json({"type": "out", "output": 0, "value": 77})
    refused = ws.receive_type("refused")
    assert refused["what"] == "out"
    ws.send_json({"type": "control", "code": "wrong"})
    assert ws.receive_type("control")["granted"] is False
    time.sleep(0.3)
    assert world.korvasim("get", "out1") != "77"
    ws.send_json({"type": "control", "code": server.control_code})
    assert ws.receive_type("control")["granted"] is True
    ws.send_json({"type": "out", "output": 0, "value": 77})
    ws.send_json({"type": "out", "output": 1, "value": 200})
    outputs = None
    end = time.monotonic() + 10
    while time.monotonic() < end and (outputs is None or outputs["values"] != [77, 200]):
        outputs = ws.receive_type("outputs")
    assert outputs["values"] == [77, 200]
    assert world.korvasim("get", "out1") == "77"
    assert world.korvasim("get", "out2") == "200"
    # Guessing is cut short: five wrong codes close the socket.
    guesser = WebSocket(server.port, "/live")
    hello(guesser)
    for attempt in range(5):
        guesser.send_json({"type": "control", "code": f"guess{attempt}"})
    while guesser.receive(5) is not None:
        pass
    assert guesser.close_code == 1008


def test_thirty_browsers_at_once_see_the_same_reading(world):
    server = world.serve()
    world.korvasim("set", "light", 42)
    sockets = [WebSocket(server.port, "/live") for _ in range(30)]
    for ws in sockets:
        hello(ws)
    world.korvasim("set", "light", 201)
    for ws in sockets:
        end = time.monotonic() + 10
        seen = None
        while time.monotonic() < end and seen != 201:
            frame = ws.receive_type("frame")
            if frame and "v" in frame:
                seen = frame["v"][1]
        assert seen == 201


def test_at_most_64_browsers(world):
    server = world.serve()
    sockets = [WebSocket(server.port, "/live") for _ in range(64)]
    for ws in sockets:
        hello(ws)
    assert WebSocket(server.port, "/live").status == 503
    sockets.pop().close()
    end = time.monotonic() + 10
    while time.monotonic() < end:
        late = WebSocket(server.port, "/live")
        if late.status == 101:
            break
        time.sleep(0.1)
    assert late.status == 101


def test_a_browser_that_stops_reading_is_dropped(world):
    server = world.serve("--rate", "1000")
    reader = WebSocket(server.port, "/live")
    hello(reader)
    stalled = WebSocket(server.port, "/live", receive_buffer=2048)
    assert stalled.status == 101
    before = server.rss_kb()
    end = time.monotonic() + 60
    while time.monotonic() < end and "stopped reading" not in server.said():
        assert reader.receive_type("frame") is not None
        time.sleep(0.2)
    assert "stopped reading" in server.said()
    assert server.rss_kb() - before < 32 * 1024
    # The reader goes on.
    assert reader.receive_type("frame") is not None


def test_a_recording_downloads_as_csv_and_xlsx(world):
    server = world.serve()
    world.korvasim("set", "v", 200)
    ws = WebSocket(server.port, "/live")
    hello(ws)
    time.sleep(0.2)
    ws.send_json({"type": "record", "on": True})
    end = time.monotonic() + 10
    frame = None
    while time.monotonic() < end and not (frame and frame["rec"][1] >= 50):
        frame = ws.receive_type("frame")
    ws.send_json({"type": "record", "on": False})
    while frame["rec"][0] == 1:
        frame = ws.receive_type("frame")
    samples = frame["rec"][1]
    status, headers, body = http(server.port, "/recording.csv")
    assert status == 200
    assert "attachment" in headers["content-disposition"]
    rows = list(csv.DictReader(io.StringIO(body.decode())))
    assert len(rows) == samples
    assert float(rows[0]["t_s"]) == 0.0
    assert all(row["v"] == "200" for row in rows)
    assert abs(float(rows[0]["v_V"]) - 200 / 51.2) < 1e-3
    assert "r_Ohm" in rows[0]
    status, _, body = http(server.port, "/recording.xlsx")
    assert status == 200
    sheet = openpyxl.load_workbook(io.BytesIO(body)).active
    values = list(sheet.iter_rows(values_only=True))
    assert values[0][0] == "t_s"
    assert len(values) == samples + 1
    assert values[1][values[0].index("v")] == 200


def test_a_port_in_use_is_told(world):
    import socket
    import subprocess
    from conftest import PATHS

    taken = socket.socket()
    taken.bind(("127.0.0.1", 0))
    taken.listen()
    port = taken.getsockname()[1]
    done = subprocess.run([PATHS["korvalab"], "--virtual", "--no-panel", "serve", "--port", str(port)],
                          env=world.env, capture_output=True, text=True, timeout=30)
    assert done.returncode == 1
    assert done.stdout == ""
    assert f"cannot listen on 127.0.0.1 port {port}" in done.stderr
    taken.close()


def test_a_board_that_cannot_be_read_is_told_on_the_page(world):
    setting = world.root / "config" / "korvalab"
    setting.mkdir(parents=True)
    (setting / "board").write_text("i2c /dev/i2c-97\n")
    server = world.serve("--lan", board=None)
    code = server.prefix.strip("/")
    ws = WebSocket(server.port, f"/{code}/live", host=f"{server.host}:{server.port}")
    message = ws.receive_type("hello")
    end = time.monotonic() + 10
    while not message.get("error") and time.monotonic() < end:
        message = ws.receive_type("board") or {}
    assert "/dev/i2c-97" in message["error"]
    assert "/dev/i2c-97" in server.said()
    # Not the virtual board: on the network, anyone with the control code drives its outputs.
    assert "warning: this is the real board (i2c /dev/i2c-97): anyone on the network with the control code" \
        in server.said()
    # The server lives on and tries again.
    assert http(server.port, f"/{code}/", host=f"{server.host}:{server.port}")[0] == 200
