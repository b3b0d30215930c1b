#!/usr/bin/env python3
"""korvalab serve's figures, on the real server and a virtual board of its own
(the tests' harness, serve/tests/conftest.py):

  latency   a conversion to the page's DOM in 30 Chromium tabs at 20 frames a
            second: the time from `korvasim set` to the count's cell changing,
            over 40 values, p50/p99/max
  cpu       the server's CPU with 30 browsers' sockets reading and a capture of
            1,000 samples a second of four inputs, as a share of one core
  memory    the server's resident memory over 60 s with a browser that stopped
            reading (and one that reads)
  weight    the page's bytes beside dygraphs
  load      the first values on a phone-sized Chromium on a throttled network

Run from the source tree after a build:
  KORVA_SERVE_PATHS=build/serve/tests/paths.json /usr/bin/python3 bench/serve_bench.py [FIGURE...]
"""

import os
import select
import shutil
import sys
import tempfile
import threading
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "serve" / "tests"))

from conftest import World, WebSocket, http  # noqa: E402

from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.support.ui import WebDriverWait  # noqa: E402


def live(driver):
    WebDriverWait(driver, 30).until(lambda d: d.find_element(By.ID, "status").get_attribute("data-state") == "live")


OBSERVE = """
window.seen = {};
const cell = document.getElementById('count-v');
new MutationObserver(() => { const t = cell.textContent; if (!(t in window.seen)) window.seen[t] = Date.now(); })
  .observe(cell, {childList: true, characterData: true, subtree: true});"""


def percentile(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(round(p / 100 * (len(values) - 1))))]


def latency(world):
    server = world.serve()
    world.korvasim("set", "v", 0)
    driver = world.browser(width=800, height=600)
    handles = []
    for i in range(30):
        if i:
            driver.switch_to.new_window("tab")
        driver.get(server.address)
        live(driver)
        driver.execute_script(OBSERVE)
        handles.append(driver.current_window_handle)
    started = {}
    for n in range(40):
        value = 1 + (n * 37) % 250
        while value in started:
            value = value % 250 + 1
        started[value] = time.time() * 1000
        world.korvasim("set", "v", value)
        time.sleep(0.25)
    time.sleep(1)
    delays = []
    missing = 0
    for handle in handles:
        driver.switch_to.window(handle)
        seen = driver.execute_script("return window.seen")
        for value, t0 in started.items():
            if str(value) in seen:
                delays.append(seen[str(value)] - t0)
            else:
                missing += 1
    print(f"latency: conversion to DOM, 30 tabs, {len(delays)} changes seen ({missing} missed): "
          f"p50 {percentile(delays, 50):.0f} ms, p99 {percentile(delays, 99):.0f} ms, max {max(delays):.0f} ms")


def cpu_seconds(pid):
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def drain(sockets, stop):
    while not stop.is_set():
        ready, _, _ = select.select([s.sock for s in sockets], [], [], 0.1)
        for sock in ready:
            try:
                sock.recv(65536)
            except OSError:
                pass


def cpu(world):
    server = world.serve("--rate", 1000, "--inputs", "temp,light,r,v")
    world.korvasim("wave", "v", "sine", "--period", 1)
    sockets = [WebSocket(server.port, "/live") for _ in range(30)]
    stop = threading.Event()
    reader = threading.Thread(target=drain, args=(sockets, stop))
    reader.start()
    time.sleep(2)
    for seconds in (10,):
        c0, t0 = cpu_seconds(server.process.pid), time.monotonic()
        time.sleep(seconds)
        c1, t1 = cpu_seconds(server.process.pid), time.monotonic()
        print(f"cpu: 30 browsers, 1,000 samples/s of four inputs: {100 * (c1 - c0) / (t1 - t0):.1f} % of a core "
              f"over {t1 - t0:.0f} s")
    stop.set()
    reader.join()


def memory(world):
    server = world.serve("--rate", 1000)
    reader = WebSocket(server.port, "/live")
    stalled = [WebSocket(server.port, "/live", receive_buffer=2048) for _ in range(5)]
    stop = threading.Event()
    thread = threading.Thread(target=drain, args=([reader], stop))
    thread.start()
    samples = []
    start = time.monotonic()
    while time.monotonic() - start < 60:
        samples.append((time.monotonic() - start, server.rss_kb()))
        time.sleep(5)
    stop.set()
    thread.join()
    dropped = server.said().count("stopped reading")
    print("memory: 5 browsers that stopped reading, 1 reading, 1,000 samples/s of eight inputs: RSS "
          + ", ".join(f"{kb / 1024:.1f} MB at {t:.0f} s" for t, kb in samples)
          + f"; {dropped} dropped")
    del stalled


def weight(world):
    server = world.serve()
    own = {name: len(http(server.port, "/" + name)[2]) for name in ("index.html", "app.js", "style.css")}
    graph = {name: len(http(server.port, "/" + name)[2]) for name in ("dygraph.min.js", "dygraph.min.css")}
    print(f"weight: the page {sum(own.values()) / 1024:.1f} kB ({', '.join(f'{k} {v}' for k, v in own.items())}); "
          f"dygraphs {sum(graph.values()) / 1024:.1f} kB")


def load(world):
    server = world.serve()
    world.korvasim("set", "v", 99)
    driver = world.browser(width=390, height=844, phone=True)
    # DevTools' "Fast 3G": 562.5 ms latency, 1.44 Mbit/s down, 675 kbit/s up.
    driver.set_network_conditions(offline=False, latency=562, download_throughput=1440 * 1024 // 8,
                                  upload_throughput=675 * 1024 // 8)
    for attempt in range(3):
        driver.get("about:blank")
        driver.execute_cdp_cmd("Network.clearBrowserCache", {})
        start = time.monotonic()
        driver.get(server.address)
        try:
            WebDriverWait(driver, 30, poll_frequency=0.02).until(
                lambda d: d.execute_script("return document.getElementById('count-v').textContent") == "99")
        except Exception:
            print("load: no values;", driver.find_element(By.ID, "status").text,
                  driver.find_element(By.ID, "count-v").text, driver.get_log("browser")[:3])
            raise
        print(f"load: phone-sized Chromium on Fast 3G, first values after {time.monotonic() - start:.2f} s")


FIGURES = {"latency": latency, "cpu": cpu, "memory": memory, "weight": weight, "load": load}

if __name__ == "__main__":
    for name in sys.argv[1:] or list(FIGURES):
        root = Path(tempfile.mkdtemp(prefix="korva-serve-bench-"))
        world = World(root)
        try:
            FIGURES[name](world)
        finally:
            world.close()
            shutil.rmtree(root, ignore_errors=True)
