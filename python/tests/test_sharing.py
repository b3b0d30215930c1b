"""Several programs on one virtual board at once. Each operation (a channel
read: the control byte and the read; an output write) reaches the bus whole, so
every reading of a fixed input is what the input is set to, however the
programs' operations fall between each other's."""

import subprocess
import sys

import korvalab
from conftest import PATHS, korvasim

FIXED = dict(zip(korvalab.CHANNELS, (11, 22, 33, 44, 55, 66, 77, 88)))

# A writer of out2 at full speed; told to end (SIGTERM), it prints how many
# values it wrote.
WRITER = """
import signal, sys
import korvalab
board = korvalab.Board()
written = 0
def done(*_):
    print(written)
    sys.exit(0)
signal.signal(signal.SIGTERM, done)
while True:
    board.out2 = written % 256
    written += 1
"""


def test_four_programs_at_full_speed_read_every_fixed_input_right(board):
    for name, count in FIXED.items():
        korvasim("set", name, count)
    watch = [PATHS["korvactl"], "watch", "--interval", "0"]
    readers = [subprocess.Popen(watch, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True) for _ in range(2)]
    writer = subprocess.Popen([sys.executable, "-c", WRITER], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        # This process is the fourth: a logger of all eight inputs.
        logged = [board.read_all() for _ in range(100_000 // len(FIXED))]
    finally:
        for program in (*readers, writer):
            program.terminate()
    outputs = [program.communicate(timeout=30) for program in (*readers, writer)]
    for program, (_, err) in zip((*readers, writer), outputs):
        assert program.returncode == 0, err

    wrong = sum(count != FIXED[name] for reading in logged for name, count in reading.items())
    assert (wrong, len(logged) * len(FIXED)) == (0, 100_000)
    for out, _ in outputs[:2]:
        rows = [line.split(",")[2:] for line in out.splitlines()]  # after the time and t_s
        assert len(rows) > 100, "a reader that was hardly served"
        assert [row for row in rows if list(map(int, row)) != list(FIXED.values())] == []
    assert int(outputs[2][0]) > 100, "a writer that was hardly served"
