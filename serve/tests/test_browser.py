"""The page in a real browser (Chromium headless under Selenium) on the real
server and the test's own virtual board."""

import csv
import time

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

from conftest import WebSocket


def open_page(world, server, **browser):
    driver = world.browser(**browser)
    driver.get(server.address)
    WebDriverWait(driver, 20).until(lambda d: d.find_element(By.ID, "status").get_attribute("data-state") == "live")
    return driver


def text(driver, element_id):
    return driver.find_element(By.ID, element_id).text


def test_a_value_set_on_the_board_shows_on_the_page_at_once(world):
    server = world.serve()
    world.korvasim("set", "v", 10)
    driver = open_page(world, server)
    WebDriverWait(driver, 10).until(lambda d: text(d, "count-v") == "10")
    # The moment the count cell changes, in the browser's clock (the test's own observer).
    driver.execute_script("""
        window.seen = {};
        new MutationObserver(() => {
          const t = document.getElementById('count-v').textContent;
          if (!(t in window.seen)) window.seen[t] = Date.now();
        }).observe(document.getElementById('count-v'), {childList: true, characterData: true, subtree: true});""")
    latencies = []
    for value in (60, 110, 170, 210, 250):
        start = time.time() * 1000
        world.korvasim("set", "v", value)
        WebDriverWait(driver, 10, poll_frequency=0.01).until(
            lambda d: d.execute_script(f"return window.seen['{value}'] || null") is not None)
        latencies.append(driver.execute_script(f"return window.seen['{value}']") - start)
        assert text(driver, "value-v") == f"{value / 51.2:.2f} V"
    # Each value shows; the quickest within 300 ms even on a loaded machine
    # (bench/serve_bench.py measures the spread).
    assert min(latencies) <= 300, latencies
    # The units: the resistance input in ohms as the ohm reader converts it.
    world.korvasim("set", "r", 128)
    WebDriverWait(driver, 10).until(lambda d: text(d, "count-r") == "128")
    ohms = (128 / 51.2) * 1000 / (5 - 128 / 51.2)
    assert text(driver, "value-r") == f"{ohms:,.0f} Ω"


# The pixels of the graph drawn in the colour of one input: for each column of
# the canvas the mean row of that colour, or null.
TRACE = """
const [r, g, b] = arguments[0];
let best = null;
for (const canvas of document.querySelectorAll('#graph canvas')) {
  const { width, height } = canvas;
  const data = canvas.getContext('2d').getImageData(0, 0, width, height).data;
  const rows = [];
  let hits = 0;
  for (let x = 0; x < width; x++) {
    let sum = 0, n = 0;
    for (let y = 0; y < height; y++) {
      const i = (y * width + x) * 4;
      if (Math.abs(data[i] - r) < 40 && Math.abs(data[i + 1] - g) < 40 && Math.abs(data[i + 2] - b) < 40 && data[i + 3] > 128) { sum += y; n++; }
    }
    rows.push(n ? sum / n : null);
    hits += n;
  }
  if (!best || hits > best.hits) best = { hits, rows, height };
}
return best;
"""


def test_the_graph_draws_the_panels_sine(world):
    world.korvasim("set", "v", 128)
    world.korvasim("wave", "v", "sine", "--period", 2, "--amplitude", 60)
    server = world.serve()
    driver = open_page(world, server)
    for name in ("temp", "light", "r", "ext1", "ext2", "ext3", "ext4"):
        driver.find_element(By.ID, f"tick-{name}").click()
    time.sleep(5)  # two and a half periods
    trace = driver.execute_script(TRACE, [0x1F, 0x77, 0xB4])
    rows = [y for y in trace["rows"] if y is not None]
    assert len(rows) > 200, trace["hits"]
    # 120 counts from trough to crest of a 5.1 V scale: over a fifth of the height.
    assert max(rows) - min(rows) > 0.2 * trace["height"], (min(rows), max(rows))
    # A sine of 2 s over some 5 s: it crosses its middle four or five times.
    middle = (max(rows) + min(rows)) / 2
    sides = [y > middle for y in rows]
    crossings = sum(1 for a, b in zip(sides, sides[1:]) if a != b)
    assert 3 <= crossings <= 8, crossings
    # An input unticked is not drawn: the light input's colour is absent.
    assert driver.execute_script(TRACE, [0xFF, 0x7F, 0x0E])["hits"] < 20


def test_the_output_slider_moves_out1_only_with_the_control_code(world):
    server = world.serve()
    world.korvasim("set", "v", 0)
    driver = open_page(world, server)
    slider = driver.find_element(By.ID, "slider-out1")
    assert not slider.is_enabled()
    before = world.korvasim("get", "out1")
    driver.find_element(By.ID, "control-code").send_keys("wrongcode")
    driver.find_element(By.ID, "control-go").click()
    WebDriverWait(driver, 10).until(lambda d: text(d, "control-state") == "Wrong control code")
    assert not slider.is_enabled()
    # The page's own socket refuses an output without the code, whatever the page shows.
    ws = WebSocket(server.port, "/live")
    ws.receive_type("hello")
    ws.send_json({"type": "out", "output": 0, "value": 99})
    assert ws.receive_type("refused") is not None
    time.sleep(0.3)
    assert world.korvasim("get", "out1") == before
    field = driver.find_element(By.ID, "control-code")
    field.clear()
    field.send_keys(server.control_code)
    driver.find_element(By.ID, "control-go").click()
    WebDriverWait(driver, 10).until(lambda d: slider.is_enabled())
    slider.send_keys(Keys.END)
    WebDriverWait(driver, 10).until(lambda d: world.korvasim("get", "out1") == "255")
    slider.send_keys(Keys.HOME)
    WebDriverWait(driver, 10).until(lambda d: world.korvasim("get", "out1") == "0")
    # By volts: 2.5 V is 128 counts.
    volts = driver.find_element(By.ID, "volts-out1")
    volts.clear()
    volts.send_keys("2.5")
    driver.find_element(By.ID, "set-out1").click()
    WebDriverWait(driver, 10).until(lambda d: world.korvasim("get", "out1") == "128")
    WebDriverWait(driver, 10).until(lambda d: text(d, "now-out1") == "128 = 2.50 V")


def test_a_recording_downloaded_as_csv_reads_back(world):
    server = world.serve()
    world.korvasim("set", "light", 77)
    driver = open_page(world, server)
    record = driver.find_element(By.ID, "record")
    record.click()
    WebDriverWait(driver, 10).until(lambda d: record.text == "Stop recording")
    time.sleep(1)
    record.click()
    WebDriverWait(driver, 10).until(lambda d: d.find_element(By.ID, "csv").is_displayed())
    driver.find_element(By.ID, "csv").click()
    target = world.root / "downloads" / "korvalab-recording.csv"
    WebDriverWait(driver, 20).until(lambda d: target.exists() and target.stat().st_size > 0)
    with open(target, newline="") as f:
        rows = list(csv.DictReader(f))
    assert list(rows[0])[:9] == ["t_s", "temp", "light", "r", "v", "ext1", "ext2", "ext3", "ext4"]
    assert 50 <= len(rows) <= 400, len(rows)  # about a second at 100 samples a second
    assert all(row["light"] == "77" for row in rows)
    times = [float(row["t_s"]) for row in rows]
    assert times[0] == 0.0 and times == sorted(times)
    shown = text(driver, "record-state")
    assert shown.startswith(f"{len(rows)} samples"), shown


def test_the_page_speaks_the_browsers_language(world):
    server = world.serve()
    world.korvasim("set", "v", 128)
    driver = open_page(world, server, language="de-DE")
    assert driver.find_element(By.TAG_NAME, "html").get_attribute("lang") == "de"
    assert text(driver, "inputs-heading") == "Eingänge"
    assert text(driver, "record") == "Aufzeichnung starten"
    assert text(driver, "status") == "Live"
    WebDriverWait(driver, 10).until(lambda d: text(d, "count-v") == "128")
    assert text(driver, "value-v") == "2,50 V"  # a decimal comma
    assert "Spannung" in text(driver, "input-v")


def test_a_phone_and_a_projector(world):
    server = world.serve()
    driver = open_page(world, server, width=390, height=844, phone=True)
    assert driver.execute_script("return window.innerWidth") == 390
    inputs = driver.find_element(By.ID, "inputs-section").rect
    graph = driver.find_element(By.ID, "graph-section").rect
    # One column on a phone, and nothing wider than its screen.
    assert graph["y"] > inputs["y"] and abs(graph["x"] - inputs["x"]) < 2
    assert driver.execute_script("return document.documentElement.scrollWidth") <= 390
    size = lambda: float(driver.execute_script(
        "return getComputedStyle(document.getElementById('value-v')).fontSize").rstrip("px"))
    small = size()
    driver.find_element(By.ID, "large").click()
    assert size() > 1.5 * small
    # Kept for the next visit.
    driver.refresh()
    WebDriverWait(driver, 20).until(lambda d: d.find_element(By.ID, "status").get_attribute("data-state") == "live")
    assert size() > 1.5 * small
