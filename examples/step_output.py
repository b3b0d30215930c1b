#!/usr/bin/env python3
"""Step analog output 1 from 0 to 255 and log the voltage input beside it.

    python3 step_output.py              # the virtual board, or the one the board setting chooses

On the real board, wire out1 to the voltage input first: the log then shows
how closely the input follows the output. On the virtual board the same wire
is `korvasim wire out1 v` (without it the voltage input stays where
`korvasim set v COUNT` put it).

Each step sets out1, waits for the voltage to settle, reads the voltage input
and writes a row to steps.csv (or the file you name): the time, out1 and v as
counts, then both in volts. At the end out1 goes back to 0.
"""

import argparse
import datetime
import time
from collections.abc import Iterator

import korvalab


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output", nargs="?", default="steps.csv", help="the CSV file to write")
    parser.add_argument("--step", type=int, default=16, help="counts per step (default 16)")
    parser.add_argument("--settle", type=float, default=0.5, help="seconds to wait after each step (default 0.5)")
    parser.add_argument("--port", default="888", help="the board's port address (888, 956 or 632)")
    args = parser.parse_args()
    if not 1 <= args.step <= 255:
        parser.error("--step wants a count from 1 to 255")

    board = korvalab.Board(port=args.port)
    levels = list(range(0, 256, args.step))
    if levels[-1] != 255:
        levels.append(255)

    def samples() -> Iterator[tuple[datetime.datetime, dict[str, int]]]:
        for level in levels:
            board.out1 = level
            time.sleep(args.settle)
            v = board.v
            print(f"out1 {level:3d} ({korvalab.volts_text(level)} V)   v {v:3d} ({korvalab.volts_text(v)} V)")
            yield datetime.datetime.now().astimezone(), {"out1": level, "v": v}

    try:
        rows = korvalab.write_csv(args.output, samples(), volts=True)
    except KeyboardInterrupt:
        print(f"stopped; the steps so far are in {args.output}")
        return
    finally:
        board.out1 = 0
    print(f"{rows} steps in {args.output}")


if __name__ == "__main__":
    main()
