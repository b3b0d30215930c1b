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

Run from the source tree after a build:
  KORVA_SHARE_PATHS=build/share/tests/paths.json /usr/bin/python3 bench/class_bench.py [N...] [--seconds S]
"""

import json
import os
import sys
import tempfile
import time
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


def run(n, seconds):
    with tempfile.TemporaryDirectory(prefix="class-bench-") as root:
        world = World(Path(root))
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
            teacher.read(2)
            teacher.messages.clear()
            pids = {"broker": [broker.process.pid], "sharers": [pc.process.pid for pc in pcs],
                    "subscriber": [teacher.process.pid]}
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
            return {
                "pcs": n, "seconds": round(elapsed, 1), "messages": received,
                "rate_per_pc": round(received / n / elapsed, 2),
                "lost": expected - received + sum(1 for name in names if f"korvalab/v1/phys/{name}/live" not in seqs),
                "latency_ms": {"p50": round(percentile(latencies, 50), 2), "p99": round(percentile(latencies, 99), 2),
                               "max": round(max(latencies), 2)},
                "cpu_percent": {"broker": round(cpu["broker"], 1), "sharers": round(cpu["sharers"], 1),
                                "sharer_each": round(cpu["sharers"] / n, 2), "subscriber": round(cpu["subscriber"], 1)},
            }
        finally:
            world.close()


def main(argv):
    seconds = 10.0
    counts = []
    i = 0
    while i < len(argv):
        if argv[i] == "--seconds":
            seconds = float(argv[i + 1])
            i += 2
            continue
        counts.append(int(argv[i]))
        i += 1
    for n in counts or [60, 300]:
        print(json.dumps(run(n, seconds)), flush=True)


if __name__ == "__main__":
    main(sys.argv[1:])
