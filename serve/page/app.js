// The page of korvalab serve: the board's inputs live, a graph, a recording,
// the outputs with the control code. Everything comes over one WebSocket from
// the server that served this page; nothing else is loaded.
"use strict";

const TEXTS = {
  en: {
    title: "Korvalab board", connecting: "Connecting…", live: "Live", closed: "Disconnected, trying again…",
    refused: "Refused: open the address with its view code", large: "Large", inputs: "Inputs", graph: "Graph",
    input: "Input", value: "Value", unit: "Unit", count: "Count", graph_title: "Live graph", recording: "Recording",
    start: "Start recording", stop: "Stop recording", csv: "Download CSV", xlsx: "Download .xlsx",
    outputs: "Outputs", control_code: "Control code", unlock: "Unlock", granted: "Outputs unlocked",
    denied: "Wrong control code", locked: "The outputs need the control code", set: "Set",
    counts: "counts", volts: "V", ohms: "Ω", not_read: "not read", board_error: "The board: ",
    recorded: "{samples} samples, {seconds} s", recording_on: "Recording: {samples} samples, {seconds} s",
    missed: "samples missed: {missed}", seconds: "seconds", rate: "{rate} samples/s",
    out_refused: "Not set: {text}",
    names: { temp: "Temperature", light: "Light", r: "Resistance", v: "Voltage", ext1: "Ext 1", ext2: "Ext 2",
             ext3: "Ext 3", ext4: "Ext 4" },
  },
  de: {
    title: "Korvalab-Platine", connecting: "Verbinde…", live: "Live", closed: "Getrennt, neuer Versuch…",
    refused: "Abgelehnt: Adresse mit Ansichtscode öffnen", large: "Groß", inputs: "Eingänge", graph: "Grafik",
    input: "Eingang", value: "Wert", unit: "Einheit", count: "Zählwert", graph_title: "Live-Grafik",
    recording: "Aufzeichnung", start: "Aufzeichnung starten", stop: "Aufzeichnung beenden",
    csv: "CSV herunterladen", xlsx: ".xlsx herunterladen", outputs: "Ausgänge", control_code: "Steuercode",
    unlock: "Freischalten", granted: "Ausgänge freigeschaltet", denied: "Falscher Steuercode",
    locked: "Die Ausgänge brauchen den Steuercode", set: "Setzen", counts: "Zählwerte", volts: "V", ohms: "Ω",
    not_read: "nicht gelesen", board_error: "Die Platine: ", recorded: "{samples} Messwerte, {seconds} s",
    recording_on: "Aufzeichnung: {samples} Messwerte, {seconds} s",
    missed: "verpasste Messwerte: {missed}", seconds: "Sekunden",
    rate: "{rate} Messwerte/s", out_refused: "Nicht gesetzt: {text}",
    names: { temp: "Temperatur", light: "Licht", r: "Widerstand", v: "Spannung", ext1: "Ext 1", ext2: "Ext 2",
             ext3: "Ext 3", ext4: "Ext 4" },
  },
  fr: {
    title: "Carte Korvalab", connecting: "Connexion…", live: "En direct", closed: "Déconnecté, nouvel essai…",
    refused: "Refusé : ouvrez l’adresse avec son code de vue", large: "Grand", inputs: "Entrées",
    graph: "Graphe", input: "Entrée", value: "Valeur", unit: "Unité", count: "Points", graph_title: "Graphe en direct",
    recording: "Enregistrement", start: "Démarrer l’enregistrement", stop: "Arrêter l’enregistrement",
    csv: "Télécharger en CSV", xlsx: "Télécharger en .xlsx", outputs: "Sorties", control_code: "Code de commande",
    unlock: "Déverrouiller", granted: "Sorties déverrouillées", denied: "Code de commande erroné",
    locked: "Les sorties demandent le code de commande", set: "Régler", counts: "points", volts: "V", ohms: "Ω",
    not_read: "non lue", board_error: "La carte : ", recorded: "{samples} mesures, {seconds} s",
    recording_on: "Enregistrement : {samples} mesures, {seconds} s",
    missed: "mesures manquées : {missed}", seconds: "secondes",
    rate: "{rate} mesures/s", out_refused: "Non réglée : {text}",
    names: { temp: "Température", light: "Lumière", r: "Résistance", v: "Tension", ext1: "Ext 1", ext2: "Ext 2",
             ext3: "Ext 3", ext4: "Ext 4" },
  },
  es: {
    title: "Placa Korvalab", connecting: "Conectando…", live: "En vivo", closed: "Desconectado, reintentando…",
    refused: "Rechazado: abra la dirección con su código de vista", large: "Grande", inputs: "Entradas",
    graph: "Gráfica", input: "Entrada", value: "Valor", unit: "Unidad", count: "Cuentas",
    graph_title: "Gráfica en vivo", recording: "Grabación", start: "Iniciar grabación", stop: "Detener grabación",
    csv: "Descargar CSV", xlsx: "Descargar .xlsx", outputs: "Salidas", control_code: "Código de control",
    unlock: "Desbloquear", granted: "Salidas desbloqueadas", denied: "Código de control incorrecto",
    locked: "Las salidas necesitan el código de control", set: "Fijar", counts: "cuentas", volts: "V", ohms: "Ω",
    not_read: "no leída", board_error: "La placa: ", recorded: "{samples} muestras, {seconds} s",
    recording_on: "Grabando: {samples} muestras, {seconds} s",
    missed: "muestras perdidas: {missed}", seconds: "segundos", rate: "{rate} muestras/s",
    out_refused: "No fijada: {text}",
    names: { temp: "Temperatura", light: "Luz", r: "Resistencia", v: "Tensión", ext1: "Ext 1", ext2: "Ext 2",
             ext3: "Ext 3", ext4: "Ext 4" },
  },
};

// The browser's language, the first of its list that the page speaks.
const LANG = (() => {
  const list = navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language || "en"];
  for (const tag of list) {
    const code = String(tag).toLowerCase().split("-")[0];
    if (TEXTS[code]) return code;
  }
  return "en";
})();
const T = TEXTS[LANG];
const say = (key, values = {}) => T[key].replace(/\{(\w+)\}/g, (_, name) => values[name]);

// The board's facts come with the server's hello: its inputs' names and its
// counts a volt. The resistance input reads a divider of 1000 ohms fed from
// 5 V, as the ohm reader converts it. Before the hello the table is laid out
// with the board's usual names.
let COUNTS_PER_VOLT = NaN;
let INPUTS = ["temp", "light", "r", "v", "ext1", "ext2", "ext3", "ext4"];
const COLOURS = ["#d62728", "#ff7f0e", "#2ca02c", "#1f77b4", "#9467bd", "#8c564b", "#e377c2", "#17becf"];
const DEFAULT_UNIT = { temp: "counts", light: "counts", r: "ohms", v: "volts", ext1: "volts", ext2: "volts",
                       ext3: "volts", ext4: "volts" };
const volts = (count) => count / COUNTS_PER_VOLT;
const ohms = (count) => (volts(count) * 1000) / (5 - volts(count));
const number = (x, decimals) =>
  x.toLocaleString(LANG, { minimumFractionDigits: decimals, maximumFractionDigits: decimals });
const shown = (count, unit) => {
  if (unit === "volts") return number(volts(count), 2) + " V";
  if (unit === "ohms") return number(ohms(count), 0) + " Ω";
  return String(count);
};

const GRAPH_SECONDS = 10;
const state = {
  socket: null, inputs: [], units: {}, ticked: {}, rows: [], dirty: false, graph: null, control: false,
  refused: false, recording: false, outputs: [null, null], pendingOut: [null, null], outTimer: null,
};
const $ = (id) => document.getElementById(id);

function translate() {
  document.documentElement.lang = LANG;
  document.title = T.title;
  for (const element of document.querySelectorAll("[data-text]")) element.textContent = T[element.dataset.text];
}

function setStatus(key, extra = "") {
  const status = $("status");
  status.dataset.state = key;
  status.textContent = T[key] + extra;
}

function buildInputs(names) {
  const body = $("inputs").querySelector("tbody");
  body.textContent = "";
  for (const name of INPUTS) {
    const read = names.includes(name);
    const row = document.createElement("tr");
    row.id = "input-" + name;
    if (!read) row.className = "unread";
    const tick = document.createElement("input");
    tick.type = "checkbox";
    tick.id = "tick-" + name;
    tick.disabled = !read;
    tick.checked = read && state.ticked[name] !== false;
    state.ticked[name] = tick.checked;
    tick.addEventListener("change", () => { state.ticked[name] = tick.checked; updateVisibility(); });
    const label = document.createElement("label");
    label.htmlFor = tick.id;
    label.textContent = T.names[name] + " (" + name + ")";
    label.style.borderLeft = "0.6em solid " + COLOURS[INPUTS.indexOf(name)];
    label.style.paddingLeft = "0.3em";
    const unit = document.createElement("select");
    unit.id = "unit-" + name;
    for (const key of ["counts", "volts", "ohms"]) {
      const option = document.createElement("option");
      option.value = key;
      option.textContent = T[key];
      unit.append(option);
    }
    unit.value = state.units[name] || DEFAULT_UNIT[name];
    state.units[name] = unit.value;
    unit.disabled = !read;
    unit.addEventListener("change", () => { state.units[name] = unit.value; });
    const cells = [tick, label, null, unit, null];
    cells.forEach((content, i) => {
      const cell = document.createElement("td");
      if (i === 2) { cell.className = "value"; cell.id = "value-" + name; cell.textContent = read ? "—" : T.not_read; }
      if (i === 4) { cell.className = "count"; cell.id = "count-" + name; cell.textContent = read ? "—" : ""; }
      if (content) cell.append(content);
      row.append(cell);
    });
    body.append(row);
  }
}

// The graph's library comes after this script (so that the socket opens
// without waiting for it): the graph is made once both it and the hello are
// there.
function makeGraph() {
  if (!window.Dygraph || !state.inputs.length) return;
  if (state.graph) state.graph.destroy();
  const labels = ["t"].concat(state.inputs);
  const first = [0].concat(state.inputs.map(() => null));
  state.graph = new Dygraph($("graph"), state.rows.length ? state.rows : [first], {
    labels,
    colors: state.inputs.map((name) => COLOURS[INPUTS.indexOf(name)]),
    visibility: state.inputs.map((name) => state.ticked[name]),
    valueRange: [0, 5.1],
    ylabel: "V",
    xlabel: T.seconds,
    legend: "never",
    strokeWidth: 1.5,
    connectSeparatedPoints: false,
    animatedZooms: false,
  });
}

function updateVisibility() {
  if (state.graph) state.graph.updateOptions({ visibility: state.inputs.map((name) => state.ticked[name]) });
}

function drawSoon() {
  if (state.dirty) return;
  state.dirty = true;
  requestAnimationFrame(() => {
    state.dirty = false;
    if (state.graph && state.rows.length) state.graph.updateOptions({ file: state.rows });
  });
}

function showValues(counts) {
  counts.forEach((count, i) => {
    const name = state.inputs[i];
    $("value-" + name).textContent = shown(count, state.units[name]);
    $("count-" + name).textContent = String(count);
  });
}

function onFrame(message) {
  if (message.v) showValues(message.v);
  if (message.s.length) {
    for (const sample of message.s) state.rows.push([sample[0]].concat(sample.slice(1).map(volts)));
    const last = state.rows[state.rows.length - 1][0];
    let cut = 0;
    while (cut < state.rows.length && state.rows[cut][0] < last - GRAPH_SECONDS) cut++;
    if (cut) state.rows.splice(0, cut);
    drawSoon();
  }
  $("graph-note").textContent =
    say("rate", { rate: number(state.rate, 0) }) + (message.missed ? " · " + say("missed", { missed: message.missed }) : "");
  const [on, samples, seconds] = message.rec;
  state.recording = on === 1;
  $("record").textContent = state.recording ? T.stop : T.start;
  $("record").classList.toggle("on", state.recording);
  const values = { samples, seconds: number(seconds, 1) };
  $("record-state").textContent = samples || state.recording ? say(state.recording ? "recording_on" : "recorded", values) : "";
  $("csv").hidden = $("xlsx").hidden = state.recording || samples === 0;
}

function buildOutputs() {
  const box = $("outputs");
  box.textContent = "";
  ["out1", "out2"].forEach((name, output) => {
    const row = document.createElement("div");
    row.className = "output";
    const label = document.createElement("label");
    label.textContent = name;
    label.htmlFor = "slider-" + name;
    const slider = document.createElement("input");
    slider.type = "range"; slider.min = 0; slider.max = 255; slider.step = 1; slider.value = 0;
    slider.id = "slider-" + name;
    const field = document.createElement("input");
    field.type = "number"; field.min = 0; field.max = (255 / COUNTS_PER_VOLT).toFixed(2); field.step = 0.01;
    field.id = "volts-" + name;
    const set = document.createElement("button");
    set.type = "button"; set.textContent = T.set; set.id = "set-" + name;
    const now = document.createElement("span");
    now.id = "now-" + name;
    now.className = "note";
    slider.addEventListener("input", () => {
      field.value = volts(Number(slider.value)).toFixed(2);
      wantOutput(output, Number(slider.value));
    });
    const setVolts = () => {
      const v = Number(String(field.value).replace(",", "."));
      if (!Number.isFinite(v)) return;
      const count = Math.max(0, Math.min(255, Math.round(v * COUNTS_PER_VOLT)));
      slider.value = count;
      wantOutput(output, count);
    };
    set.addEventListener("click", setVolts);
    field.addEventListener("keydown", (event) => { if (event.key === "Enter") setVolts(); });
    row.append(label, slider, field, set, now);
    box.append(row);
  });
  lockOutputs();
}

function lockOutputs() {
  $("outputs").classList.toggle("locked", !state.control);
  for (const element of $("outputs").querySelectorAll("input, button")) element.disabled = !state.control;
}

function showOutputs(values) {
  state.outputs = values;
  ["out1", "out2"].forEach((name, output) => {
    const value = values[output];
    $("now-" + name).textContent = value === null ? "" : value + " = " + number(volts(value), 2) + " V";
    if (value !== null && document.activeElement !== $("slider-" + name)) {
      $("slider-" + name).value = value;
      $("volts-" + name).value = volts(value).toFixed(2);
    }
  });
}

// A slider sends at most 20 values a second: the newest one.
function wantOutput(output, value) {
  state.pendingOut[output] = value;
  if (state.outTimer) return;
  const flush = () => {
    state.outTimer = null;
    state.pendingOut.forEach((v, o) => {
      if (v !== null) send({ type: "out", output: o, value: v });
      state.pendingOut[o] = null;
    });
  };
  flush();
  state.outTimer = setTimeout(() => { state.outTimer = null; if (state.pendingOut.some((v) => v !== null)) flush(); }, 50);
}

function send(message) {
  if (state.socket && state.socket.readyState === WebSocket.OPEN) state.socket.send(JSON.stringify(message));
}

function onMessage(event) {
  const message = JSON.parse(event.data);
  switch (message.type) {
    case "frame": onFrame(message); break;
    case "hello":
      COUNTS_PER_VOLT = message.countsPerVolt;
      INPUTS = message.names;
      if (!state.outputsBuilt) { buildOutputs(); state.outputsBuilt = true; }
      state.inputs = message.inputs;
      state.rate = message.rate;
      state.rows = [];
      buildInputs(message.inputs);
      if (message.v) showValues(message.v);
      makeGraph();
      showOutputs(message.outputs);
      showBoardError(message.error);
      setStatus("live");
      if (state.code) send({ type: "control", code: state.code });
      break;
    case "control":
      state.control = message.granted;
      $("control-state").textContent = message.granted ? T.granted : T.denied;
      lockOutputs();
      break;
    case "outputs": showOutputs(message.values); break;
    case "refused":
      $("control-state").textContent = state.control ? say("out_refused", { text: message.text }) : T.locked;
      break;
    case "board": showBoardError(message.error); break;
  }
}

function showBoardError(text) {
  $("board-error").hidden = !text;
  $("board-error").textContent = text ? T.board_error + text : "";
}

function connect() {
  setStatus("connecting");
  const url = new URL("live", location.href);
  url.protocol = location.protocol === "https:" ? "wss:" : "ws:";
  url.hash = "";
  const socket = new WebSocket(url);
  state.socket = socket;
  socket.addEventListener("message", onMessage);
  socket.addEventListener("close", (event) => {
    state.control = false;
    lockOutputs();
    if (event.code === 1008) {
      state.refused = true;
      setStatus("refused");
      return;
    }
    setStatus("closed");
    setTimeout(connect, 2000);
  });
}

function start() {
  translate();
  const large = localStorage.getItem("korvalab-large") === "1";
  document.documentElement.classList.toggle("large", large);
  $("large").setAttribute("aria-pressed", String(large));
  $("large").addEventListener("click", () => {
    const on = !document.documentElement.classList.contains("large");
    document.documentElement.classList.toggle("large", on);
    $("large").setAttribute("aria-pressed", String(on));
    localStorage.setItem("korvalab-large", on ? "1" : "0");
    if (state.graph) state.graph.resize();
  });
  $("record").addEventListener("click", () => send({ type: "record", on: !state.recording }));
  $("control-form").addEventListener("submit", (event) => {
    event.preventDefault();
    state.code = $("control-code").value.trim();
    send({ type: "control", code: state.code });
  });
  // A teacher's own link may carry the control code after '#control='; it
  // never reaches the server in the address.
  const hash = new URLSearchParams(location.hash.slice(1));
  if (hash.get("control")) state.code = hash.get("control");
  buildInputs(INPUTS);
  connect();
}

// The document is parsed when a deferred script runs: start now, and make the
// graph once its library has run too.
start();
document.addEventListener("DOMContentLoaded", () => { if (!state.graph) makeGraph(); });
