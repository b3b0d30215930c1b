"""The recorder's "Share with the class" against a real broker: each test starts
its own mosquitto with the package's settings, recorders on virtual boards of
their own (homes of their own, the switch on in their recorder.ini), and reads
what the teacher would with mosquitto_sub (korvalab share's test world)."""

import importlib.machinery
import json
import os
import signal
import subprocess
import time
import types
from pathlib import Path

_loader = importlib.machinery.SourceFileLoader("share_world", os.environ["KORVA_SHARE_CONFTEST"])
share_world = types.ModuleType(_loader.name)
share_world.__file__ = _loader.path
_loader.exec_module(share_world)
world = share_world.world  # the fixture
PATHS = share_world.PATHS


class Recorder:
    """korvalab --virtual --no-panel recorder ..., offscreen, as the PC `pc`
    (its home, its board), with the switch on and the broker chosen."""

    def __init__(self, world, pc, broker, password_file, class_name="phys"):
        self.pc = pc
        self.env = dict(pc.env, QT_QPA_PLATFORM="offscreen")
        ini = Path(self.env["XDG_CONFIG_HOME"]) / "korvalab" / "recorder.ini"
        ini.parent.mkdir(parents=True, exist_ok=True)
        ini.write_text("[share]\non=true\n"
                       f"broker=127.0.0.1:{broker.port}\nclass={class_name}\nname={pc.name}\n"
                       f"password_file={password_file}\n")
        self.err = Path(self.env["HOME"]) / "recorder.err"
        self.process = None
        world.pcs.append(self)  # ended by its PID with the world, whatever the test did

    def run(self, *args, timeout=60):
        with open(self.err, "a") as err:
            return subprocess.run([PATHS["korvalab"], "--virtual", "--no-panel", "recorder", *args],
                                  env=self.env, stdout=subprocess.PIPE, stderr=err, timeout=timeout)

    def start(self, *args):
        with open(self.err, "a") as err:
            self.process = subprocess.Popen([PATHS["korvalab"], "--virtual", "--no-panel", "recorder", *args],
                                            env=self.env, stdout=subprocess.DEVNULL, stderr=err)
        return self

    def stop(self, sig=signal.SIGKILL):
        if self.process and self.process.poll() is None:
            os.kill(self.process.pid, sig)
            self.process.wait()

    def errors(self):
        return self.err.read_text() if self.err.exists() else ""


def a_class(world, *names):
    broker = world.broker()
    logins = {name: broker.add(name) for name in ("teacher", *names)}
    return broker, logins


def runs(sub, pc, cls="phys"):
    """The runs whole at the subscriber, as the teacher's page takes them: id -> (manifests, CSV)."""
    prefix = f"korvalab/v1/{cls}/{pc}/runs/"
    found = {}
    for _, topic, _, payload in sub.messages:
        if topic.startswith(prefix) and "/" not in topic[len(prefix):]:
            manifest = json.loads(payload)
            chunks = [sub.of(f"{topic}/{k}") for k in range(manifest["chunks"])]
            if all(chunks):
                csv = b"".join(c[-1][3] for c in chunks)
                assert len(csv) == manifest["bytes"] and manifest["format"] == "csv", manifest
                seen = found.get(manifest["run"], (0, None))[0]
                found[manifest["run"]] = (seen + 1, csv.decode())
    return found


def outbox(pc):
    return sorted(p.name for p in pc.outbox.iterdir()) if pc.outbox.exists() else []


def test_a_run_finished_while_the_broker_is_down_arrives_once_when_the_recorder_is_started_again(world):
    broker, logins = a_class(world, "pc07")
    broker.port = share_world.free_port()  # where the class's broker will be: nothing there yet
    pc = world.pc("pc07", broker, logins["pc07"])
    recorder = Recorder(world, pc, broker, logins["pc07"])
    exported = Path(pc.env["HOME"]) / "run1.csv"
    done = recorder.run("--inputs", "v,light", "--rate", "20", "--seconds", "1", "--export", str(exported), "--quit")
    assert done.returncode == 0, recorder.errors()
    # The run waits in the outbox, as the recorder's export writes it.
    assert len(outbox(pc)) == 1, recorder.errors()
    assert (pc.outbox / outbox(pc)[0]).read_text() == exported.read_text()
    run_id = int(outbox(pc)[0].split(".")[0])

    broker.start()
    teacher = world.subscriber(broker, "teacher", logins["teacher"])
    recorder.start()
    assert teacher.read(20, until=lambda _: run_id in runs(teacher, "pc07")), recorder.errors()
    # Once, whole; the outbox empty; and the PC online and live like any other.
    assert teacher.read(10, until=lambda _: teacher.of("korvalab/v1/phys/pc07/live"))
    teacher.read(1.5)
    assert runs(teacher, "pc07") == {run_id: (1, exported.read_text())}
    assert outbox(pc) == []
    assert [m[3] for m in teacher.of("korvalab/v1/phys/pc07/status")] == [b"online"]
    live = json.loads(teacher.of("korvalab/v1/phys/pc07/live")[-1][3])
    assert sorted(live["counts"]) == sorted(["temp", "light", "r", "v", "ext1", "ext2", "ext3", "ext4"])
    # Killed, the broker says it is offline (its last will).
    recorder.stop(signal.SIGKILL)
    assert teacher.read(30, until=lambda _: teacher.of("korvalab/v1/phys/pc07/status")[-1][3] == b"offline")


def test_the_recorder_shares_live_values_and_each_run_as_korvalab_share_does(world):
    broker, logins = a_class(world, "pc07")
    broker.start()
    teacher = world.subscriber(broker, "teacher", logins["teacher"])
    pc = world.pc("pc07", broker, logins["pc07"])
    recorder = Recorder(world, pc, broker, logins["pc07"]).start()
    assert teacher.read(20, until=lambda _: len(teacher.of("korvalab/v1/phys/pc07/live")) >= 5), recorder.errors()
    pc.korvasim("set", "v", 200)
    live = lambda: [json.loads(m[3]) for m in teacher.of("korvalab/v1/phys/pc07/live")]
    assert teacher.read(10, until=lambda _: live()[-1]["counts"]["v"] == 200)
    start = len(live())
    teacher.read(2)
    values = live()[start:]
    # 10 a second, numbered, in counts and volts.
    assert 15 <= len(values) <= 25, len(values)
    assert [m["seq"] for m in values] == list(range(values[0]["seq"], values[0]["seq"] + len(values)))
    assert all(m["counts"]["v"] == 200 and abs(m["volts"]["v"] - 200 / 51.2) < 1e-4 for m in values)
    recorder.stop()
    # A recording ended at once by --quit is delivered before the recorder ends,
    # and the recorder says "offline" itself.
    exported = Path(pc.env["HOME"]) / "run2.csv"
    done = recorder.run("--inputs", "v", "--rate", "50", "--seconds", "0.5", "--export", str(exported), "--quit")
    assert done.returncode == 0, recorder.errors()
    assert outbox(pc) == [], recorder.errors()
    assert teacher.read(10, until=lambda _: len(runs(teacher, "pc07")) == 1)
    (seen, csv), = runs(teacher, "pc07").values()
    assert seen == 1 and csv == exported.read_text()
    assert csv.startswith("t_s,v\n") and all(line.endswith(",200") for line in csv.splitlines()[1:])
    assert teacher.read(5, until=lambda _: teacher.of("korvalab/v1/phys/pc07/status")[-1][3] == b"offline")
    teacher.read(1)
    statuses = [m[3] for m in teacher.of("korvalab/v1/phys/pc07/status")]
    # Killed once (the last will), ended once (its own word): never a second "offline" for one end.
    assert statuses == [b"online", b"offline", b"online", b"offline"], statuses


def test_with_korvalab_share_running_the_recorders_runs_go_to_it(world):
    broker, logins = a_class(world, "pc07")
    broker.start()
    teacher = world.subscriber(broker, "teacher", logins["teacher"])
    pc = world.pc("pc07", broker, logins["pc07"]).start()
    assert teacher.read(10, until=lambda _: teacher.of("korvalab/v1/phys/pc07/status"))
    recorder = Recorder(world, pc, broker, logins["pc07"])
    exported = Path(pc.env["HOME"]) / "run3.csv"
    done = recorder.run("--inputs", "light", "--rate", "50", "--seconds", "0.5", "--export", str(exported), "--quit")
    assert done.returncode == 0, recorder.errors()
    assert teacher.read(10, until=lambda _: len(runs(teacher, "pc07")) == 1), pc.err.read_text()
    (seen, csv), = runs(teacher, "pc07").values()
    assert seen == 1 and csv == exported.read_text()
    # One PC, one connection: the recorder did not take korvalab share's place.
    assert [m[3] for m in teacher.of("korvalab/v1/phys/pc07/status")] == [b"online"]
    assert pc.process.poll() is None
