"""korvalab share against a real broker: each test starts its own mosquitto
with the package's settings, PCs on virtual boards of their own, and reads what
the teacher would with mosquitto_sub."""

import json
import os
import signal
import subprocess
import time
from pathlib import Path

from conftest import PATHS


def live(sub, pc, cls="phys"):
    return [json.loads(m[3]) for m in sub.of(f"korvalab/v1/{cls}/{pc}/live")]


def statuses(sub, pc, cls="phys"):
    return [m[3].decode() for m in sub.of(f"korvalab/v1/{cls}/{pc}/status")]


def a_class(world, *names):
    broker = world.broker()
    logins = {name: broker.add(name) for name in ("teacher", *names)}
    broker.start()
    return broker, logins


def test_live_values_come_ten_a_second_with_the_value_set_on_the_board(world):
    broker, logins = a_class(world, "pc07")
    teacher = world.subscriber(broker, "teacher", logins["teacher"])
    pc = world.pc("pc07", broker, logins["pc07"]).start()
    pc.korvasim("set", "v", 200)
    assert teacher.read(10, until=lambda _: any(m["counts"]["v"] == 200 for m in live(teacher, "pc07")))
    start = len(live(teacher, "pc07"))
    teacher.read(3)
    values = live(teacher, "pc07")[start:]
    # 10 a second, from a paced capture: 3 s give 30, give or take the edges.
    assert 26 <= len(values) <= 34, len(values)
    assert all(m["counts"]["v"] == 200 and abs(m["volts"]["v"] - 200 / 51.2) < 1e-4 for m in values)
    assert [m["seq"] for m in values] == list(range(values[0]["seq"], values[0]["seq"] + len(values)))
    assert sorted(values[0]["counts"]) == sorted(["temp", "light", "r", "v", "ext1", "ext2", "ext3", "ext4"])
    assert values[0]["v"] == 1 and values[0]["unit"] == "counts"
    # The time is the conversion's: a little before the message arrived.
    arrivals = [m[0] for m in teacher.of("korvalab/v1/phys/pc07/live")][start:]
    assert all(0 <= a - m["time"] < 1.0 for a, m in zip(arrivals, values))
    assert statuses(teacher, "pc07")[-1] == "online"


def test_a_killed_pc_is_told_offline_by_its_last_will_and_a_stopped_one_says_so(world):
    broker, logins = a_class(world, "pc01", "pc02")
    teacher = world.subscriber(broker, "teacher", logins["teacher"], "korvalab/v1/+/+/status")
    killed = world.pc("pc01", broker, logins["pc01"]).start()
    stopped = world.pc("pc02", broker, logins["pc02"]).start()
    assert teacher.read(10, until=lambda _: statuses(teacher, "pc01") == ["online"] and
                        statuses(teacher, "pc02") == ["online"])
    killed.stop(signal.SIGKILL)
    stopped.stop(signal.SIGTERM)
    assert stopped.process.returncode == 0
    assert teacher.read(10, until=lambda _: statuses(teacher, "pc01")[-1:] == ["offline"] and
                        statuses(teacher, "pc02")[-1:] == ["offline"])
    # A stop is a clean end: the sharer's own "offline", and not its last will too.
    teacher.read(1)
    assert statuses(teacher, "pc02") == ["online", "offline"]
    # Retained: a teacher who comes later still reads it.
    later = world.subscriber(broker, "teacher", logins["teacher"], "korvalab/v1/+/+/status")
    assert later.read(5, until=lambda m: len(m) == 2)
    assert {(m[1], m[2], m[3]) for m in later.messages} == {
        ("korvalab/v1/phys/pc01/status", True, b"offline"), ("korvalab/v1/phys/pc02/status", True, b"offline")}


def test_a_pc_cannot_write_under_another_name(world):
    broker, logins = a_class(world, "pc01", "pc02")
    teacher = world.subscriber(broker, "teacher", logins["teacher"])
    time.sleep(0.3)
    pw1 = Path(logins["pc01"]).read_text().strip()

    def pub(user, password, topic, text):
        done = subprocess.run(["mosquitto_pub", "-h", "127.0.0.1", "-p", str(broker.port), "-u", user, "-P", password,
                               "-q", "1", "-t", topic, "-m", text], capture_output=True, text=True)
        return done.returncode

    # pc01's login on pc02's topics, and on the teacher's: dropped by the ACL.
    assert pub("pc01", pw1, "korvalab/v1/phys/pc02/live", "forged") == 0
    assert pub("pc01", pw1, "korvalab/v1/phys/pc02/status", "offline") == 0
    assert pub("pc01", pw1, "korvalab/v1/phys/teacher/status", "forged") == 0
    # Its own name passes, and so marks that everything before it was handled.
    assert pub("pc01", pw1, "korvalab/v1/phys/pc01/status", "mine") == 0
    assert teacher.read(5, until=lambda _: statuses(teacher, "pc01") == ["mine"])
    teacher.read(0.3)
    assert [m[1] for m in teacher.messages] == ["korvalab/v1/phys/pc01/status"]
    # A wrong password, and no login at all, are refused outright.
    assert pub("pc02", pw1, "korvalab/v1/phys/pc02/live", "x") != 0
    done = subprocess.run(["mosquitto_pub", "-h", "127.0.0.1", "-p", str(broker.port), "-t", "korvalab/v1/phys/a/live",
                           "-m", "x"], capture_output=True)
    assert done.returncode != 0
    # A sharer named pc02 with pc01's password is refused and says so, and
    # goes on (retrying) rather than ending.
    impostor = world.pc("pc02", broker, logins["pc01"]).start()
    end = time.monotonic() + 5
    while "refused" not in impostor.err.read_text() and time.monotonic() < end:
        time.sleep(0.05)
    assert "refused the connection" in impostor.err.read_text()
    assert impostor.process.poll() is None
    teacher.read(0.5)
    assert not teacher.of("korvalab/v1/phys/pc02/live")


def a_run(path, samples):
    lines = ["t_s,v,v_V"] + [f"{i / 10:.6f},{i % 256},{(i % 256) / 51.2:.4f}" for i in range(samples)]
    path.write_text("\n".join(lines) + "\n")
    return path.read_bytes()


def test_a_run_finished_while_the_broker_is_down_is_delivered_once_after_it_is_back(world):
    broker, logins = a_class(world, "pc03")
    pc = world.pc("pc03", broker, logins["pc03"]).start()
    teacher = world.subscriber(broker, "teacher", logins["teacher"])
    assert teacher.read(10, until=lambda _: len(live(teacher, "pc03")) >= 3)
    broker.stop(signal.SIGKILL)
    teacher.stop()
    # Two runs while it is down: a small one and one of two chunks (256 KiB each).
    small = a_run(world.root / "small.csv", 20)
    large = a_run(world.root / "large.csv", 20000)
    assert len(large) > 256 * 1024
    for path in (world.root / "small.csv", world.root / "large.csv"):
        done = pc.share_run(path)
        assert done.returncode == 0, done.stderr
        assert "the sharer running delivers it" in done.stdout
    assert len(list(pc.outbox.glob("*.csv"))) == 2
    time.sleep(1.5)  # the sharer retries meanwhile
    assert pc.process.poll() is None
    broker.start()  # the same port
    teacher = world.subscriber(broker, "teacher", logins["teacher"])
    runs = lambda ms: [m for m in ms if "/runs/" in m[1] and m[1].count("/") == 5]
    assert teacher.read(20, until=lambda ms: len(runs(ms)) == 2 and len(live(teacher, "pc03")) >= 3), \
        pc.err.read_text()
    teacher.read(2)  # anything sent twice would come now
    manifests = {int(m[1].rsplit("/", 1)[1]): json.loads(m[3]) for m in runs(teacher.messages)}
    assert len(runs(teacher.messages)) == 2
    received = {}
    for run_id, manifest in manifests.items():
        chunks = [m for m in teacher.messages if m[1].startswith(f"korvalab/v1/phys/pc03/runs/{run_id}/")]
        assert [m[1].rsplit("/", 1)[1] for m in chunks] == [str(k) for k in range(manifest["chunks"])]
        assert all(m[2] is False or m[2] is True for m in chunks)
        data = b"".join(m[3] for m in chunks)
        assert len(data) == manifest["bytes"] and manifest["format"] == "csv" and manifest["run"] == run_id
        received[len(data)] = data
    assert received == {len(small): small, len(large): large}
    assert manifests[max(manifests)]["chunks"] == 2
    end = time.monotonic() + 5
    while list(pc.outbox.glob("*.csv")) and time.monotonic() < end:
        time.sleep(0.05)
    assert not list(pc.outbox.glob("*.csv"))
    assert "lost the broker" in pc.err.read_text()


def test_the_lab_setting_gives_the_broker_and_a_bad_one_is_refused(world):
    broker, logins = a_class(world, "pc05")
    teacher = world.subscriber(broker, "teacher", logins["teacher"], "korvalab/v1/+/+/status")
    lab = world.root / "machine-config" / "korvalab"
    lab.mkdir()
    setting = lab / "class"
    setting.write_text(f"# the lab's class\nbroker = 127.0.0.1:{broker.port}\nclass = chem\nname = pc05\n"
                       f"password-file = {logins['pc05']}\n")
    pc = world.pc("pc05", broker, logins["pc05"])
    pc.args = []
    pc.start()
    assert teacher.read(10, until=lambda _: statuses(teacher, "pc05", "chem") == ["online"])
    pc.stop()
    for text, says in (("broker = x\nbroker = y\n", "broker is set twice"),
                       ("colour = red\n", "is not a setting"),
                       ("class = a/b\n", "class:")):
        setting.write_text(text)
        done = subprocess.run([PATHS["korvalab"], "--virtual", "--no-panel", "share"],
                              env=pc.env, capture_output=True, text=True, timeout=20)
        assert done.returncode == 64 and says in done.stderr, done.stderr
    # A setting others may write is not the lab's word.
    setting.write_text(f"broker = 127.0.0.1:{broker.port}\n")
    setting.chmod(0o666)
    done = subprocess.run([PATHS["korvalab"], "--virtual", "--no-panel", "share"],
                          env=pc.env, capture_output=True, text=True, timeout=20)
    assert done.returncode == 64 and "may be written by other users" in done.stderr, done.stderr


def test_a_run_on_its_way_to_a_stalled_broker_is_not_sent_again(world):
    broker, logins = a_class(world, "pc04")
    pc = world.pc("pc04", broker, logins["pc04"]).start()
    teacher = world.subscriber(broker, "teacher", logins["teacher"], "korvalab/v1/phys/pc04/runs/#")
    end = time.monotonic() + 10
    while "connected" not in pc.err.read_text() and time.monotonic() < end:
        time.sleep(0.05)
    # The broker stops answering (stopped, not gone: the connection stays up)
    # while the sharer hands it a run; it sees the run unacknowledged for a while.
    os.kill(broker.process.pid, signal.SIGSTOP)
    try:
        a_run(world.root / "run.csv", 50)
        done = pc.share_run(world.root / "run.csv")
        assert done.returncode == 0 and "the sharer running delivers it" in done.stdout, done
        time.sleep(2)
    finally:
        os.kill(broker.process.pid, signal.SIGCONT)
    assert teacher.read(10, until=lambda ms: any(m[1].count("/") == 5 for m in ms))
    teacher.read(1.5)
    assert len([m for m in teacher.messages if m[1].count("/") == 5]) == 1, [m[1] for m in teacher.messages]
    assert len([m for m in teacher.messages if m[1].count("/") == 6]) == 1


def a_certificate(folder, name):
    """A self-signed certificate for 127.0.0.1 and its key: the broker's, and the PCs' authority."""
    cert, key = folder / f"{name}.crt", folder / f"{name}.key"
    done = subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                           "-subj", f"/CN={name}", "-addext", "subjectAltName=IP:127.0.0.1",
                           "-keyout", str(key), "-out", str(cert)], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    return cert, key


def test_with_tls_the_pc_shares_only_with_the_broker_its_authority_signed(world):
    broker = world.broker()
    logins = {name: broker.add(name) for name in ("teacher", "pc09", "pc10")}
    cert, key = a_certificate(broker.root, "broker")
    other, _ = a_certificate(broker.root, "other")
    # The package's commented TLS block, as an admin would enable it, in place of the plain listener.
    assert "#listener 8883" in broker.conf_text and "#certfile" in broker.conf_text
    broker.conf_text = (broker.conf_text.replace("#listener 8883", "#")
                        .replace("#cafile /etc/mosquitto/certs/ca.crt", f"cafile {cert}")
                        .replace("#certfile /etc/mosquitto/certs/broker.crt", f"certfile {cert}")
                        .replace("#keyfile /etc/mosquitto/certs/broker.key", f"keyfile {key}"))
    broker.start()
    password = Path(logins["teacher"]).read_text().strip()
    teacher = subprocess.Popen(["mosquitto_sub", "-h", "127.0.0.1", "-p", str(broker.port), "--cafile", str(cert),
                                "-u", "teacher", "-P", password, "-t", "korvalab/v1/+/+/status", "-v"],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        good = world.pc("pc09", broker, logins["pc09"])
        good.args += ["--cafile", str(cert)]
        good.start()
        wrong = world.pc("pc10", broker, logins["pc10"])
        wrong.args += ["--cafile", str(other)]
        wrong.start()
        time.sleep(2)
        good.stop()
        wrong.stop()
    finally:
        os.kill(teacher.pid, signal.SIGKILL)
    out = teacher.communicate()[0]
    assert "korvalab/v1/phys/pc09/status online" in out, (out, good.err.read_text())
    assert "pc10" not in out
    assert "certificate verify failed" in wrong.err.read_text(), wrong.err.read_text()
    assert wrong.process.returncode == 0
