#!/usr/bin/env python3
"""korvalab share's figures with a class on one broker, on the real programs
(the tests' harness, share/tests/conftest.py): one mosquitto with the
package's settings and a login per PC, N sharers (`korvalab --virtual
--no-panel share`, each on a virtual board of its own) at 10 live messages a
second, and one subscriber reading every PC's live topic as the teacher.

For each N (default 60 and 300), over a window of S seconds (default 10):
  latency   from a sample's conversion (the message's time) to its arrival at
            the subscriber: p50, p99, max
  loss      live messages missing from each PC's sequence in the window
  cpu       the broker's CPU, the sharers' (all of them, and one on average)
            and the subscriber's, as a share of one core

With --page, the teacher's page too (korvalab serve --class, and the page in
Chromium headless under Selenium, as serve/tests do):
  page      from a sample's conversion to the page's taking it from its socket
            (the next animation frame draws it): p50, p99, max, and the live
            samples the page got of those sent
  cpu       the server's and the browser's (all of Chromium's processes)

Run from the source tree after a build:
  KORVA_SHARE_PATHS=build/share/tests/paths.json KORVA_SERVE_PATHS=build/serve/tests/paths.json \
    /usr/bin/python3 bench/class_bench.py [N...] [--seconds S] [--page]
"""

import importlib.machinery
import json
import os
import subprocess
import sys
import tempfile
import time
import types
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "share" / "tests"))

from conftest import World  # noqa: E402

TICK = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    try:
        fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / TICK
    except OSError:
        return 0.0


def percentile(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(round(p / 100 * (len(values) - 1))))]


def descendants(pid):
    """The processes under `pid` (Chromium's, under chromedriver)."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                ppid = int(Path(f"/proc/{entry}/stat").read_text().rsplit(")", 1)[1].split()[1])
            except (OSError, IndexError):
                continue
            children.setdefault(ppid, []).append(int(entry))
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


# What the page gets: each live sample's age when the page takes it, in ms (the
# page's own receive(), wrapped).
PAGE_PROBE = """
window.ages = []; window.samples = 0;
const taken = window.receive;
window.receive = (message) => {
  const now = Date.now();
  for (const pc of message.pcs || [])
    for (const row of pc.live || []) { window.ages.push(now - row[0] * 1000); window.samples++; }
  taken(message);
};"""


class Page:
    """korvalab serve --class phys on the broker, and Chromium on its page."""

    def __init__(self, root, broker, password_file):
        loader = importlib.machinery.SourceFileLoader(
            "serve_world", str(Path(__file__).resolve().parent.parent / "serve" / "tests" / "conftest.py"))
        serve_world = types.ModuleType(loader.name)
        serve_world.__file__ = loader.path
        loader.exec_module(serve_world)
        (root / "page").mkdir()
        self.world = serve_world.World(root / "page")
        paths = serve_world.PATHS
        self.process = subprocess.Popen(
            [paths["korvalab"], "--virtual", "--no-panel", "serve", "--port", "0", "--class", "phys",
             "--broker", f"127.0.0.1:{broker.port}", "--password-file", str(password_file)],
            env=self.world.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.address = self.process.stdout.readline().decode().strip()
        self.driver = self.world.browser(width=1920, height=1080)
        self.driver.get(self.address)

    def browser_pids(self):
        return descendants(self.driver.service.process.pid)

    def close(self):
        self.world.close()
        if self.process.poll() is None:
            os.kill(self.process.pid, 15)
            self.process.wait()


def run(n, seconds, page=False):
    with tempfile.TemporaryDirectory(prefix="class-bench-") as root:
        world = World(Path(root))
        shown = None
        try:
            broker = world.broker()
            names = [f"pc{i:03d}" for i in range(n)]
            logins = {name: broker.add(name) for name in ["teacher", *names]}
            broker.start()
            teacher = world.subscriber(broker, "teacher", logins["teacher"], "korvalab/v1/+/+/live")
            pcs = [world.pc(name, broker, logins[name]).start() for name in names]
            # Until every PC is heard from, then a moment more.
            heard = lambda ms: len({m[1] for m in ms}) == n  # noqa: E731
            assert teacher.read(60, until=heard), f"{len({m[1] for m in teacher.messages})} of {n} PCs heard"
            if page:
                shown = Page(Path(root), broker, logins["teacher"])
                end = time.monotonic() + 60
                count = "return document.querySelectorAll('.tile[data-online=\"true\"]').length"
                while shown.driver.execute_script(count) < n and time.monotonic() < end:
                    teacher.read(0.5)
            teacher.read(2)
            teacher.messages.clear()
            pids = {"broker": [broker.process.pid], "sharers": [pc.process.pid for pc in pcs],
                    "subscriber": [teacher.process.pid]}
            if shown:
                shown.driver.execute_script(PAGE_PROBE)
                pids["server"] = [shown.process.pid]
                pids["browser"] = shown.browser_pids()
            before = {k: sum(cpu_seconds(p) for p in v) for k, v in pids.items()}
            start = time.monotonic()
            teacher.read(seconds)
            elapsed = time.monotonic() - start
            after = {k: sum(cpu_seconds(p) for p in v) for k, v in pids.items()}
            latencies, seqs = [], {}
            for arrival, topic, _, payload in teacher.messages:
                message = json.loads(payload)
                latencies.append((arrival - message["time"]) * 1000)
                seqs.setdefault(topic, []).append(message["seq"])
            expected = sum(max(s) - min(s) + 1 for s in seqs.values())
            received = sum(len(s) for s in seqs.values())
            cpu = {k: 100 * (after[k] - before[k]) / elapsed for k in pids}
            figures = {
                "pcs": n, "seconds": round(elapsed, 1), "messages": received,
                "rate_per_pc": round(received / n / elapsed, 2),
                "lost": expected - received + sum(1 for name in names if f"korvalab/v1/phys/{name}/live" not in seqs),
                "latency_ms": {"p50": round(percentile(latencies, 50), 2), "p99": round(percentile(latencies, 99), 2),
                               "max": round(max(latencies), 2)},
                "cpu_percent": {"broker": round(cpu["broker"], 1), "sharers": round(cpu["sharers"], 1),
                                "sharer_each": round(cpu["sharers"] / n, 2), "subscriber": round(cpu["subscriber"], 1)},
            }
            if shown:
                ages = shown.driver.execute_script("return window.ages")
                got = shown.driver.execute_script("return window.samples")
                figures["page"] = {"samples": got, "of_sent": received,
                                   "latency_ms": {"p50": round(percentile(ages, 50), 1),
                                                  "p99": round(percentile(ages, 99), 1), "max": round(max(ages), 1)}}
                figures["cpu_percent"]["server"] = round(cpu["server"], 1)
                figures["cpu_percent"]["browser"] = round(cpu["browser"], 1)
            return figures
        finally:
            if shown:
                shown.close()
            world.close()


def main(argv):
    seconds = 10.0
    page = False
    counts = []
    i = 0
    while i < len(argv):
        if argv[i] == "--seconds":
            seconds = float(argv[i + 1])
            i += 2
            continue
        if argv[i] == "--page":
            page = True
            i += 1
            continue
        counts.append(int(argv[i]))
        i += 1
    for n in counts or [60, 300]:
        print(json.dumps(run(n, seconds, page)), flush=True)


if __name__ == "__main__":
    main(sys.argv[1:])
