#!/usr/bin/env python3
"""Plot the light input against time into a PNG picture.

    korvasim wave light sine --period 10 --amplitude 40     # give the virtual light a flicker
    python3 plot_light.py               # the virtual board, or the one the board setting chooses

Reads the light input every half second for 30 seconds and draws the counts
(left axis) and volts (right axis) against the seconds since the start into
light.png, or the file you name.
"""

import argparse
import datetime

import matplotlib  # type: ignore[import]  # Debian 12's matplotlib carries no types

matplotlib.use("Agg")  # draws into a file; no window needed
import matplotlib.pyplot as plt  # type: ignore[import]  # noqa: E402

import korvalab  # noqa: E402


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output", nargs="?", default="light.png", help="the PNG file to write")
    parser.add_argument("--seconds", type=float, default=30, help="how long to read (default 30)")
    parser.add_argument("--interval", type=float, default=0.5, help="seconds between readings (default 0.5)")
    parser.add_argument("--port", default="888", help="the board's port address (888, 956 or 632)")
    args = parser.parse_args()

    board = korvalab.Board(port=args.port)
    times: list[datetime.datetime] = []
    counts: list[int] = []
    for when, values in board.record(["light"], args.interval, duration=args.seconds):
        times.append(when)
        counts.append(values["light"])
    seconds = [(t - times[0]).total_seconds() for t in times]

    figure, axis = plt.subplots(figsize=(8, 4), dpi=100)
    axis.plot(seconds, counts, marker=".", color="tab:orange")
    axis.set_xlabel("seconds since " + times[0].strftime("%H:%M:%S"))
    axis.set_ylabel("light (count, 0 to 255)")
    axis.set_ylim(0, 255)
    axis.grid(True, alpha=0.3)
    # The axis converts whole arrays, and past 0..255 at its ends: plain arithmetic,
    # not korvalab.volts(), which takes one count from 0 to 255.
    volts_axis = axis.secondary_yaxis("right", functions=(lambda c: c * 5 / 256, lambda v: v * 256 / 5))
    volts_axis.set_ylabel("volts")
    axis.set_title("Light input of the Korvalab board")
    figure.tight_layout()
    figure.savefig(args.output)
    print(f"{len(counts)} readings drawn into {args.output}")


if __name__ == "__main__":
    main()
