// The teacher's page: a tile per PC of the class (its name, online or not, the
// chosen input's newest value and a sparkline of its last 30 seconds, its
// latest run), a click enlarging a tile to the full graph, the latest runs of
// the groups ticked overlaid, and the class's runs collected in one workbook.
// Everything comes over one WebSocket from the server; the page asks it only
// for a run's rows.
"use strict";

const KEPT = 300; // live samples a PC keeps on the page: 30 s at 10 a second
const state = {
  names: ["temp", "light", "r", "v", "ext1", "ext2", "ext3", "ext4"],
  countsPerVolt: 51.2,
  input: 3,
  pcs: new Map(),
  socket: null,
  detail: null, // {kind: "live", name} or {kind: "compare", names}
  graph: null,
  runs: new Map(), // "NAME/ID" -> {run, rows}
  dirty: new Set(),
};

const $ = (id) => document.getElementById(id);

function volts(count) {
  return count / state.countsPerVolt;
}

function tile(name) {
  let pc = state.pcs.get(name);
  if (pc) return pc;
  const el = document.createElement("div");
  el.className = "tile";
  el.id = "tile-" + name;
  el.dataset.online = "unknown";
  el.innerHTML =
    '<div class="top"><span class="name"></span><span class="state">?</span></div>' +
    '<div class="value">–</div><canvas width="300" height="60"></canvas>' +
    '<div class="run"></div><label><input type="checkbox" class="pick"> compare</label>';
  el.querySelector(".name").textContent = name;
  el.addEventListener("click", (event) => {
    if (event.target.closest("label")) return;
    openLive(name);
  });
  el.querySelector(".pick").addEventListener("change", () => {
    $("compare").disabled = picked().length === 0;
  });
  pc = { name, el, live: [], runs: [], online: null };
  state.pcs.set(name, pc);
  // The tiles in the order of the names.
  const grid = $("grid");
  const after = [...grid.children].find((other) => other.querySelector(".name").textContent > name);
  grid.insertBefore(el, after || null);
  $("empty").hidden = true;
  return pc;
}

function picked() {
  return [...state.pcs.values()].filter((pc) => pc.el.querySelector(".pick").checked && pc.runs.length);
}

function take(entry) {
  const pc = tile(entry.name);
  if ("online" in entry) {
    pc.online = entry.online;
    pc.el.dataset.online = entry.online === null ? "unknown" : String(entry.online);
    pc.el.querySelector(".state").textContent = entry.online === null ? "?" : entry.online ? "online" : "offline";
  }
  if (entry.live && entry.live.length) {
    pc.live.push(...entry.live);
    if (pc.live.length > KEPT) pc.live.splice(0, pc.live.length - KEPT);
  }
  if (entry.runs) {
    pc.runs = entry.runs;
    const last = pc.runs[pc.runs.length - 1];
    pc.el.querySelector(".run").textContent = last
      ? `Run ${new Date(last.id).toLocaleTimeString()}: ${last.seconds.toFixed(1)} s, ${last.samples} samples` +
        (pc.runs.length > 1 ? ` (${pc.runs.length} runs)` : "")
      : "";
    $("compare").disabled = picked().length === 0;
  }
  state.dirty.add(pc);
}

function draw(pc) {
  const value = pc.el.querySelector(".value");
  const last = pc.live[pc.live.length - 1];
  value.textContent = last ? volts(last[1 + state.input]).toFixed(2) + " V" : "–";
  value.dataset.count = last ? String(last[1 + state.input]) : "";
  const canvas = pc.el.querySelector("canvas");
  const g = canvas.getContext("2d");
  g.clearRect(0, 0, canvas.width, canvas.height);
  if (pc.live.length < 2) return;
  const t1 = pc.live[pc.live.length - 1][0];
  const t0 = t1 - 30;
  g.strokeStyle = "#1c5fa8";
  g.lineWidth = 2;
  g.beginPath();
  pc.live.forEach((row, i) => {
    const x = ((row[0] - t0) / 30) * canvas.width;
    const y = canvas.height - 2 - (row[1 + state.input] / 255) * (canvas.height - 4);
    if (i === 0) g.moveTo(x, y);
    else g.lineTo(x, y);
  });
  g.stroke();
}

function frame() {
  for (const pc of state.dirty) draw(pc);
  state.dirty.clear();
  if (state.detail && state.detail.kind === "live") drawLive();
  requestAnimationFrame(frame);
}

function makeGraph(rows, labels, options) {
  if (typeof Dygraph === "undefined") return;
  if (state.graph) state.graph.destroy();
  state.graph = new Dygraph($("detail-graph"), rows, {
    labels,
    xlabel: "s",
    ylabel: "V",
    connectSeparatedPoints: true,
    legend: "always",
    ...options,
  });
}

function openLive(name) {
  state.detail = { kind: "live", name, drawn: 0 };
  $("detail-heading").textContent = `${name}: ${state.names[state.input]}, the last 30 s`;
  $("detail").hidden = false;
  if (state.graph) {
    state.graph.destroy();
    state.graph = null;
  }
  const pc = state.pcs.get(name);
  const last = pc.runs[pc.runs.length - 1];
  $("detail-note").textContent = last ? `Latest run: ${last.seconds.toFixed(1)} s, ${last.samples} samples` : "No run yet.";
  drawLive();
}

function drawLive() {
  const pc = state.pcs.get(state.detail.name);
  if (!pc || !pc.live.length) return;
  const t1 = pc.live[pc.live.length - 1][0];
  if (state.detail.drawn === t1 && state.graph) return;
  state.detail.drawn = t1;
  const rows = pc.live.map((row) => [row[0] - t1, volts(row[1 + state.input])]);
  if (state.graph) state.graph.updateOptions({ file: rows });
  else makeGraph(rows, ["t", state.names[state.input]], { valueRange: [0, 5.1] });
}

// The column of a run that holds the chosen input: its name, else the first
// that starts with it.
function column(run) {
  const name = state.names[state.input];
  let at = run.columns.indexOf(name);
  if (at < 0) at = run.columns.findIndex((c) => c.startsWith(name));
  return at < 0 ? 0 : at;
}

function openCompare() {
  const names = picked().map((pc) => pc.name);
  state.detail = { kind: "compare", names };
  $("detail-heading").textContent = `The latest runs: ${state.names[state.input]}`;
  $("detail-note").textContent = names.join(", ");
  $("detail").hidden = false;
  for (const name of names) {
    const pc = state.pcs.get(name);
    const last = pc.runs[pc.runs.length - 1];
    if (!state.runs.has(`${name}/${last.id}`)) send({ type: "run", pc: name, id: last.id });
  }
  drawCompare();
}

function drawCompare() {
  const names = state.detail.names;
  const series = [];
  for (const name of names) {
    const pc = state.pcs.get(name);
    const last = pc.runs[pc.runs.length - 1];
    const got = last && state.runs.get(`${name}/${last.id}`);
    if (got) series.push({ name, got });
  }
  if (!series.length) return;
  const rows = [];
  series.forEach((s, k) => {
    const c = column(s.got.run);
    for (const row of s.got.rows) {
      const line = new Array(series.length + 1).fill(null);
      line[0] = row[0];
      line[k + 1] = row[1 + c];
      rows.push(line);
    }
  });
  rows.sort((a, b) => a[0] - b[0]);
  makeGraph(rows, ["t", ...series.map((s) => s.name)], { ylabel: series[0].got.run.columns[column(series[0].got.run)] });
}

function send(message) {
  if (state.socket && state.socket.readyState === WebSocket.OPEN) state.socket.send(JSON.stringify(message));
}

function setBroker(connected) {
  const el = $("broker");
  el.dataset.state = connected ? "connected" : "down";
  el.textContent = connected ? "Broker: connected" : "Broker: not reachable, trying again";
}

function receive(message) {
  if (message.type === "hello") {
    state.names = message.names;
    state.countsPerVolt = message.countsPerVolt;
    $("class-name").textContent = message.class;
    const select = $("input");
    if (!select.options.length) {
      message.names.forEach((name, i) => select.add(new Option(name, String(i), i === state.input, i === state.input)));
    }
    for (const pc of state.pcs.values()) pc.el.remove();
    state.pcs.clear();
    $("empty").hidden = message.pcs.length > 0;
    for (const entry of message.pcs) take(entry);
  } else if (message.type === "update") {
    for (const entry of message.pcs) take(entry);
  } else if (message.type === "run") {
    if (message.run) state.runs.set(`${message.pc}/${message.id}`, { run: message.run, rows: message.rows });
    if (state.detail && state.detail.kind === "compare") drawCompare();
    return;
  } else {
    return;
  }
  setBroker(message.broker);
  $("dropped").textContent = `Dropped: ${message.dropped}`;
  $("dropped").dataset.count = String(message.dropped);
}

function connect() {
  const url = new URL("live", location.href);
  url.protocol = location.protocol === "https:" ? "wss:" : "ws:";
  const socket = new WebSocket(url);
  state.socket = socket;
  socket.onmessage = (event) => receive(JSON.parse(event.data));
  socket.onclose = () => {
    $("broker").dataset.state = "connecting";
    $("broker").textContent = "The server is not reachable, trying again…";
    setTimeout(connect, 2000);
  };
}

$("input").addEventListener("change", () => {
  state.input = Number($("input").value);
  for (const pc of state.pcs.values()) state.dirty.add(pc);
  if (state.detail && state.detail.kind === "live") openLive(state.detail.name);
  if (state.detail && state.detail.kind === "compare") drawCompare();
});
$("compare").addEventListener("click", openCompare);
$("close").addEventListener("click", () => {
  $("detail").hidden = true;
  state.detail = null;
  if (state.graph) state.graph.destroy();
  state.graph = null;
});
$("large").addEventListener("click", () => {
  const on = document.body.classList.toggle("large");
  $("large").setAttribute("aria-pressed", String(on));
});
if (new URLSearchParams(location.hash.slice(1)).has("projector")) document.body.classList.add("large");
connect();
requestAnimationFrame(frame);
