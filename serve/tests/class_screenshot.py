"""Takes docs/images/class_grid.png: the teacher's page in Chromium headless on
the real server, a mosquitto of its own and eight lab PCs (korvalab share on
virtual boards of their own, each with a sine of its own on v), two with a run,
one stopped. Run from the build:
KORVA_SERVE_PATHS=build/serve/tests/paths.json KORVA_SHARE_PATHS=build/share/tests/paths.json
/usr/bin/python3 serve/tests/class_screenshot.py docs/images/class_grid.png"""

import shutil
import signal
import sys
import tempfile
import time
from pathlib import Path

from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

from conftest import World
from test_class import ClassPage, a_run, share_world, start_pcs, tile_online

root = Path(tempfile.mkdtemp(prefix="korva-class-shot-"))
world = World(root)
(root / "class").mkdir()
shared = share_world.World(root / "class")
try:
    broker = shared.broker()
    teacher = broker.add("teacher")
    names = [f"group{n}" for n in range(1, 9)]
    pcs, _ = start_pcs(shared, broker, *names)
    for n, pc in enumerate(pcs):
        pc.korvasim("set", "v", 60 + 15 * n)
        pc.korvasim("wave", "v", "sine", "--period", 3 + n, "--amplitude", 20 + 5 * n)
    for pc, offset in ((pcs[0], 10), (pcs[2], 40)):
        a_run(root / f"{pc.name}.csv", 300, offset)
        assert pc.share_run(root / f"{pc.name}.csv").returncode == 0
    pcs[5].stop(signal.SIGKILL)
    page = ClassPage(world, broker, teacher)
    driver = world.browser(width=1280, height=820)
    driver.get(page.address)
    WebDriverWait(driver, 20).until(lambda d: tile_online(d, "group6") == "false")
    time.sleep(31)  # the sparklines' whole 30 s
    driver.save_screenshot(sys.argv[1])
finally:
    shared.close()
    world.close()
    shutil.rmtree(root, ignore_errors=True)
