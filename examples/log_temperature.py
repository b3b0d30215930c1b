#!/usr/bin/env python3
"""Log the temperature input to a CSV file for a minute, once a second.

    python3 log_temperature.py          # the virtual board, or the one the board setting chooses

The file (temperature.csv unless you name another) has a header row and one
row per second: the time, the count (0..255) and the same in volts. Ctrl-C
stops early and keeps what was logged.
"""

import argparse
import datetime
from collections.abc import Iterator

import korvalab


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output", nargs="?", default="temperature.csv", help="the CSV file to write")
    parser.add_argument("--seconds", type=float, default=60, help="how long to log (default 60)")
    parser.add_argument("--interval", type=float, default=1, help="seconds between readings (default 1)")
    parser.add_argument("--port", default="888", help="the board's port address (888, 956 or 632)")
    args = parser.parse_args()

    board = korvalab.Board(port=args.port)

    def samples() -> Iterator[tuple[datetime.datetime, dict[str, int]]]:
        for when, values in board.record(["temp"], args.interval, duration=args.seconds):
            print(f"{when:%H:%M:%S}  temp {values['temp']:3d}  {korvalab.volts_text(values['temp'])} V", flush=True)
            yield when, values

    try:
        rows = korvalab.write_csv(args.output, samples(), volts=True)
    except KeyboardInterrupt:
        print(f"stopped; what was logged is in {args.output}")
        return
    print(f"{rows} readings in {args.output}")


if __name__ == "__main__":
    main()
