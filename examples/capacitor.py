#!/usr/bin/env python3
"""A capacitor charging: the step response of an RC low-pass, captured, with
its time constant fitted, and drawn into a PNG picture.

    korvasim wire out1 v --rc 0.1                        # a patch wire through RC = 0.1 s
    korvasim run -- python3 capacitor.py                 # virtual board
    python3 capacitor.py                                 # real board: out1 -> R -> v, C from v to ground

Out1 goes to 0 and the capacitor empties (--settle seconds); then out1 steps to
255 and the voltage input is captured at --rate samples a second for
--seconds. The curve is v(t) = 255 (1 - exp(-t / RC)); the time constant RC is
the slope of ln(255 - v) against t, fitted where the count is neither near 0
nor near 255. The plot (capacitor.png, or the file you name) shows the samples
and the fitted curve.
"""

import argparse

import matplotlib  # type: ignore[import]  # Debian 12's matplotlib carries no types

matplotlib.use("Agg")  # draws into a file; no window needed
import matplotlib.pyplot as plt  # type: ignore[import]  # noqa: E402
import numpy as np  # noqa: E402
from numpy.typing import NDArray  # noqa: E402

import korvalab  # noqa: E402

TOP = 255  # the step's count: where the capacitor charges to


def time_constant(t: NDArray[np.float64], v: NDArray[np.int32]) -> tuple[float, int]:
    """RC from the samples: ln(TOP - v) falls by 1 every RC seconds."""
    left = TOP - v.astype(float)
    used = (left >= 20) & (left <= TOP - 20)
    if used.sum() < 10:
        raise SystemExit("too few samples on the curve to fit: capture for longer or at a higher rate")
    slope, _ = np.polyfit(t[used], np.log(left[used]), 1)
    return -1 / slope, int(used.sum())


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output", nargs="?", default="capacitor.png", help="the PNG file to write")
    parser.add_argument("--seconds", type=float, default=0.5, help="how long to capture (default 0.5)")
    parser.add_argument("--rate", type=float, default=2000, help="samples a second (default 2000)")
    parser.add_argument("--settle", type=float, default=1.0,
                        help="seconds for the capacitor to empty before the step (default 1)")
    parser.add_argument("--port", default="888", help="the board's port address (888, 956 or 632)")
    args = parser.parse_args()

    board = korvalab.Board(port=args.port)
    board.sweep("out1", [0], args.settle, ["v"])  # out1 at 0, and wait while the capacitor empties
    c = board.capture("v", rate=args.rate, duration=args.seconds, step=("out1", TOP))
    rc, used = time_constant(c["t"], c["v"])

    figure, axis = plt.subplots(figsize=(8, 4), dpi=100)
    axis.plot(c["t"], c.volts("v"), ".", markersize=2, color="tab:blue", label="samples")
    axis.plot(c["t"], korvalab.volts(TOP) * (1 - np.exp(-c["t"] / rc)), color="tab:red",
              label=f"fit: RC = {rc:.4f} s")
    axis.set_xlabel("seconds after the step")
    axis.set_ylabel("v (volts)")
    axis.set_ylim(0, 5)
    axis.grid(True, alpha=0.3)
    axis.legend()
    axis.set_title("A capacitor charging through a resistor")
    figure.tight_layout()
    figure.savefig(args.output)
    print(f"time constant {rc:.4f} s, fitted from {used} of {len(c)} samples "
          f"({c.missed} missed); drawn into {args.output}")


if __name__ == "__main__":
    main()
