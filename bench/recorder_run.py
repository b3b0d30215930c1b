#!/usr/bin/env python3
"""A real recorder run's figures: `korvalab --virtual --no-panel recorder` from a
build tree, offscreen, recording eight inputs at R samples a second for S seconds
(default 1,000 and 600) and exporting the run, in a private home, runtime folder
and virtual board of its own.

Printed, for the recorder's process alone (the virtual board's apart):
  cpu       its CPU per minute of the run, as a share of one core, and the
            spread between the lowest minute and the highest
  rss       its resident memory at the run's start, each minute and its end,
            what it grew beside the run's own bytes (8 bytes of time and a byte per input a
            sample, and the blocks' extremes, as Run::bytes() counts them)
  export    from the run's end (the line on standard error that tells the
            grid points missed, said just before the export; else the journal's
            making + S) to the journal's removal, which follows the export

Run from the source tree after a build:
  /usr/bin/python3 bench/recorder_run.py [--build build] [--seconds S] [--rate R]
      [--export run.csv|run.xlsx]
"""

import argparse
import os
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

TICK = os.sysconf("SC_CLK_TCK")
PAGE = os.sysconf("SC_PAGE_SIZE")


def children(pid):
    """Every process below `pid`."""
    found, todo = [], [pid]
    while todo:
        p = todo.pop()
        try:
            kids = Path(f"/proc/{p}/task/{p}/children").read_text().split()
        except OSError:
            continue
        for k in kids:
            found.append(int(k))
            todo.append(int(k))
    return found


def comm(pid):
    try:
        return Path(f"/proc/{pid}/comm").read_text().strip()
    except OSError:
        return ""


def cpu_seconds(pid):
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK


def rss_bytes(pid):
    return int(Path(f"/proc/{pid}/statm").read_text().split()[1]) * PAGE


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--seconds", type=int, default=600)
    parser.add_argument("--rate", type=int, default=1000)
    parser.add_argument("--export", default="run.csv")
    args = parser.parse_args()
    korvalab = Path(args.build).resolve() / "tools" / "korvalab"
    with tempfile.TemporaryDirectory(prefix="korva-recorder-run-") as world:
        world = Path(world)
        runtime = world / "runtime"
        runtime.mkdir(mode=0o700)
        env = dict(os.environ, HOME=str(world / "home"), XDG_RUNTIME_DIR=str(runtime),
                   XDG_CONFIG_HOME=str(world / "config"), XDG_STATE_HOME=str(world / "state"),
                   XDG_DATA_HOME=str(world / "data"), KORVASIM_INSTANCE=f"recorder-run-{os.getpid()}",
                   QT_QPA_PLATFORM="offscreen")
        journals = world / "state" / "korvalab" / "recorder"
        export = world / args.export
        command = [str(korvalab), "--virtual", "--no-panel", "recorder",
                   "--inputs", "temp,light,r,v,ext1,ext2,ext3,ext4", "--rate", str(args.rate),
                   "--seconds", str(args.seconds), "--export", str(export), "--quit"]
        launcher = subprocess.Popen(command, env=env, stderr=subprocess.PIPE, text=True)
        said = []  # (when, line) of standard error

        def read_errors():
            for line in launcher.stderr:
                said.append((time.monotonic(), line.rstrip("\n")))

        reader = threading.Thread(target=read_errors)
        reader.start()
        recorder = None
        started = None  # the journal's making: the run's first sample
        minutes, minute_rss, last_cpu, rss_start, rss_end = [], [], None, 0, 0
        ended = None
        while launcher.poll() is None:
            now = time.monotonic()
            if recorder is None:
                # The launcher becomes the recorder, or starts it.
                recorder = next((p for p in [launcher.pid] + children(launcher.pid) if comm(p) == "recorder"), None)
            if recorder is not None and started is None and journals.is_dir() and any(journals.glob("*.journal")):
                started = now
                last_cpu = cpu_seconds(recorder)
                rss_start = rss_bytes(recorder)
                next_minute = started + 60
            if started is not None and ended is None:
                try:
                    if now >= next_minute:
                        cpu = cpu_seconds(recorder)
                        minutes.append(100 * (cpu - last_cpu) / (now - (next_minute - 60)))
                        minute_rss.append(rss_bytes(recorder))
                        last_cpu, next_minute = cpu, next_minute + 60
                    rss_end = rss_bytes(recorder)
                    if not any(journals.glob("*.journal")):
                        ended = now
                except OSError:
                    ended = ended or now
            time.sleep(0.02)
        reader.join()
        if launcher.returncode != 0 or started is None:
            sys.exit(f"recorder_run: the run failed (status {launcher.returncode}): {said}")
        ended = ended or time.monotonic()
        samples = args.seconds * args.rate
        run_bytes = samples * (8 + 8) + 2 * samples * 8 // 64  # times, counts, block extremes
        print(f"recorder: {args.seconds} s of eight inputs at {args.rate} /s, exported to {export.suffix}")
        for i, share in enumerate(minutes):
            print(f"  minute {i + 1:2}: cpu {share:5.1f} % of a core, rss {minute_rss[i] / 1e6:5.1f} MB")
        if len(minutes) > 1:
            print(f"  cpu: first {minutes[0]:.1f} %, last {minutes[-1]:.1f} %, "
                  f"spread {max(minutes) - min(minutes):.1f} points")
        print(f"  rss: {rss_start / 1e6:.1f} MB at the run's start, {rss_end / 1e6:.1f} MB at its end: "
              f"grew {(rss_end - rss_start) / 1e6:.1f} MB for a run of {run_bytes / 1e6:.1f} MB")
        if len(minute_rss) > 1:
            per_minute = args.rate * 60 * (8 + 8 + 2 * 8 / 64)
            grown = (minute_rss[-1] - minute_rss[0]) / (len(minute_rss) - 1)
            print(f"  rss from the first minute to the last: {grown / 1e6:.2f} MB a minute "
                  f"for {per_minute / 1e6:.2f} MB of run")
        told = next((when for when, line in said if "grid points missed" in line), None)
        if told is not None:
            print(f"  export: {ended - told:.2f} s from the run's end to the journal's removal")
        else:
            print(f"  export: {ended - started - args.seconds:.2f} s from the run's nominal end to the journal's removal")
        print(f"  export file: {export.stat().st_size / 1e6:.1f} MB" if export.exists() else "  no export file")
        for _, line in said:
            if "propagateSizeHints" not in line:
                print("  stderr:", line)


if __name__ == "__main__":
    main()
