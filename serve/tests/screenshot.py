"""Takes docs/images/serve_page.png: the page in Chromium headless on the real
server and a virtual board of its own, the panel's sine on the voltage input,
the outputs unlocked. Run from the build: KORVA_SERVE_PATHS=build/serve/tests/paths.json
/usr/bin/python3 serve/tests/screenshot.py docs/images/serve_page.png"""

import shutil
import sys
import tempfile
import time
from pathlib import Path

from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

from conftest import World

root = Path(tempfile.mkdtemp(prefix="korva-serve-shot-"))
world = World(root)
try:
    world.korvasim("set", "v", 128)
    world.korvasim("wave", "v", "sine", "--period", 4, "--amplitude", 50)
    world.korvasim("set", "light", 180)
    world.korvasim("wave", "light", "noise", "--amplitude", 6)
    world.korvasim("set", "temp", 96)
    world.korvasim("set", "r", 110)
    server = world.serve()
    driver = world.browser(width=1280, height=1000)
    driver.get(server.address + "#control=" + server.control_code)
    WebDriverWait(driver, 20).until(lambda d: d.find_element(By.ID, "status").get_attribute("data-state") == "live")
    for name in ("ext1", "ext2", "ext3", "ext4"):
        driver.find_element(By.ID, f"tick-{name}").click()
    time.sleep(9)
    driver.save_screenshot(sys.argv[1])
finally:
    world.close()
    shutil.rmtree(root, ignore_errors=True)
