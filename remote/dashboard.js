"use strict";
(() => {
  const TokenKey = "gasmixer.token";
  const PollMs = 2000;
  const ReconnectMs = 3000;
  const MaxPoints = 5000;
  const $ = (id) => document.getElementById(id);

  let token = sessionStorage.getItem(TokenKey) || "";
  let session = 0;          // bumped at each new token: old loops stop
  let pollTimer = null;
  let eventsAbort = null;
  let access = null;
  let rowsCursor = 0;       // rows up to this number were asked for
  const rowsSeen = new Set();
  let status = null;
  let prefilled = false;    // the Apply form was given the requested mixture
  const points = [];        // {t: ms, a: ppm|null, h2o: ppm|null, row}

  // ---- numbers ----
  // A value rounded as its uncertainty allows: U to two significant digits.
  function decimalsFor(u) {
    if (!(u > 0) || !isFinite(u)) return null;
    return Math.max(0, Math.min(6, 1 - Math.floor(Math.log10(u))));
  }
  function fmt(v, u) {
    if (v === null || v === undefined || !isFinite(v)) return "—";
    if (v === 0) return "0";
    let d = decimalsFor(u);
    if (d === null) d = Math.abs(v) >= 100 ? 1 : Math.abs(v) >= 1 ? 3 : 4;
    return v.toFixed(d);
  }
  function fmtU(u) {
    if (u === null || u === undefined || !isFinite(u)) return "";
    if (u === 0) return "± 0";
    return "± " + u.toFixed(decimalsFor(u) ?? 2);
  }
  const num = (v) => (typeof v === "number" && isFinite(v) ? v : null);

  // ---- access ----
  function authHeaders(extra) {
    return Object.assign({ "Authorization": "Bearer " + token }, extra || {});
  }
  function askToken(message) {
    session++;
    stopLoops();
    $("dashboard").hidden = true;
    $("forget-token").hidden = true;
    $("token-card").hidden = false;
    setAccess(null);
    const m = $("token-message");
    m.hidden = !message;
    m.textContent = message || "";
    $("token-input").value = "";
    $("token-input").focus();
    setConnection("idle", "");
  }
  function forgetToken(message) {
    token = "";
    sessionStorage.removeItem(TokenKey);
    askToken(message);
  }
  function setConnection(state, text) {
    const c = $("connection");
    c.dataset.state = state;
    c.textContent = text;
  }
  function setAccess(value) {
    access = value;
    document.body.dataset.access = value || "";
    // A read token gets no control at all: the section is not displayed.
    $("controls").hidden = value !== "control";
    $("access").textContent = value === "control" ? "read and control" : value === "read" ? "read only" : "—";
  }

  // A refused token sends the operator back to the form rather than on
  // guessing, which would lock this client out.
  function refused(response) {
    if (response.status === 401) {
      forgetToken("The server refused this token. Check it and try again.");
      return true;
    }
    if (response.status === 429) {
      forgetToken("Too many failed attempts from this computer: wait a minute, then try again.");
      return true;
    }
    return false;
  }

  async function readError(response) {
    try {
      const body = await response.json();
      return { text: body.error || ("HTTP " + response.status), lines: Array.isArray(body.lines) ? body.lines : [] };
    } catch (e) {
      return { text: "HTTP " + response.status, lines: [] };
    }
  }

  function start() {
    const mine = ++session;
    $("token-card").hidden = true;
    $("dashboard").hidden = false;
    $("forget-token").hidden = false;
    points.length = 0;
    rowsCursor = 0;
    rowsSeen.clear();
    drawChart();
    setConnection("connecting", "Connecting…");
    poll(mine);
    seedThenStream(mine);
  }
  function stopLoops() {
    if (pollTimer) clearTimeout(pollTimer);
    pollTimer = null;
    if (eventsAbort) eventsAbort.abort();
    eventsAbort = null;
  }

  // ---- status ----
  async function poll(mine) {
    if (mine !== session) return;
    if (pollTimer) clearTimeout(pollTimer);
    pollTimer = null;
    try {
      const response = await fetch("/api/v1/status", { headers: authHeaders(), cache: "no-store" });
      if (mine !== session) return;
      if (refused(response)) return;
      if (!response.ok) throw new Error((await readError(response)).text);
      showStatus(await response.json());
      setConnection("ok", "Updated " + clock(Date.now(), true));
    } catch (e) {
      if (mine !== session) return;
      setConnection("lost", "No answer from the mixer: " + e.message);
    }
    if (mine === session) pollTimer = setTimeout(() => poll(mine), PollMs);
  }
  // Soon after an event, not at once for each one.
  let soonTimer = null;
  function pollSoon(mine) {
    if (soonTimer) return;
    soonTimer = setTimeout(() => { soonTimer = null; poll(mine); }, 150);
  }

  function showStatus(s) {
    status = s;
    const mode = $("mode");
    mode.textContent = s.mode;
    mode.dataset.mode = s.mode;
    $("method").textContent = s.method || "";
    setAccess(s.access === "control" ? "control" : "read");

    const req = s.requested || {};
    $("requested-a").textContent = num(req.a_ppm) === null ? "—" : String(req.a_ppm);
    $("requested-h2o").textContent = num(req.h2o_ppm) === null ? "—" : String(req.h2o_ppm);
    showProduced(s.produced);
    // The form starts from what was asked last, as the window's fields do.
    if (!prefilled && access === "control" && num(req.a_ppm) !== null) {
      prefilled = true;
      if ($("apply-a").value === "" && document.activeElement !== $("apply-a")) {
        $("apply-a").value = String(req.a_ppm);
        $("apply-h2o").value = String(req.h2o_ppm ?? 0);
      }
    }
    if (num(req.b_limit_g_per_min) !== null) $("apply-b-limit").placeholder = String(req.b_limit_g_per_min);

    const eq = s.equipment || {};
    $("gas-a-name").textContent = eq.gas_a ? "A (" + eq.gas_a + ")" : "A";
    $("legend-a").textContent = (eq.gas_a || "A") + " ppm";
    $("gases").textContent = (eq.gas_a || "—") + " in " + (eq.gas_b || "—") +
      (num(req.b_limit_g_per_min) !== null ? ", B limit " + req.b_limit_g_per_min + " g/min" : "");
    $("equipment").textContent = eq.validated ? "validated (" + eq.relay_port + ", " + eq.mfc_port + ")"
                                              : "not validated";
    $("auto-stop").textContent = s.auto_stop ? s.auto_stop.replace("T", " ") : "—";
    const t = num(s.water_temperature_celsius);
    $("water").textContent = (t === null ? "temperature unknown" : t.toFixed(1) + " °C") +
      (num(s.ph2o_atm) !== null ? ", pH2O " + s.ph2o_atm.toPrecision(3) + " atm" : "");
    $("rows").textContent = String(s.rows);
    $("version").textContent = s.version || "—";

    showAlarms(s.alarms || []);
    showProgram(s.program || {});
  }

  function showProduced(p) {
    const a = $("produced-a"), h = $("produced-h2o");
    if (!p) {
      a.textContent = "—"; a.dataset.value = "";
      h.textContent = "—"; h.dataset.value = "";
      $("produced-a-u").textContent = ""; $("produced-h2o-u").textContent = "";
      $("produced-time").textContent = "No row produced yet.";
      $("mixture-card").dataset.mixing = "no";
      return;
    }
    a.textContent = fmt(num(p.a_ppm), num(p.a_expanded_uncertainty_ppm));
    a.dataset.value = num(p.a_ppm) === null ? "" : String(p.a_ppm);
    $("produced-a-u").textContent = fmtU(num(p.a_expanded_uncertainty_ppm));
    h.textContent = fmt(num(p.h2o_ppm), num(p.h2o_expanded_uncertainty_ppm));
    h.dataset.value = num(p.h2o_ppm) === null ? "" : String(p.h2o_ppm);
    $("produced-h2o-u").textContent = fmtU(num(p.h2o_expanded_uncertainty_ppm));
    // A row of Standby tells no mixture made: its figures are shown greyed.
    const mixing = ["Dilution", "Bypass", "Flushing"].includes(p.mode);
    $("mixture-card").dataset.mixing = mixing ? "yes" : "no";
    $("produced-time").textContent = "At " + String(p.time || "").replace("T", " ") +
      (p.mode ? " in " + p.mode : "") + (mixing ? "; U is the expanded uncertainty (k = 2)." : ": no mixture is made.");
  }

  function showAlarms(alarms) {
    const list = $("alarms");
    list.replaceChildren();
    if (!alarms.length) {
      const li = document.createElement("li");
      li.className = "none";
      li.textContent = "No alarm.";
      list.append(li);
    }
    for (const line of alarms) {
      const li = document.createElement("li");
      li.textContent = line;
      list.append(li);
    }
    $("alarms-card").classList.toggle("alarming", alarms.length > 0);
  }

  function showProgram(p) {
    $("program-text").textContent = p.text || (p.running ? "Running" : "No program running.");
    const bits = [];
    // The text tells the step and the time left; the passes and stairs are added.
    if (p.running) {
      if (p.passes > 1) bits.push("pass " + p.pass + " of " + p.passes);
      if (p.stairs) bits.push("stair " + p.stair + " of " + p.stairs);
      if (num(p.elapsed_minutes) !== null) bits.push(p.elapsed_minutes.toFixed(1) + " min elapsed");
    }
    $("program-step").textContent = bits.join(" · ");
  }

  // ---- rows and events ----
  function timeOf(text) {
    const t = Date.parse(text);
    return isNaN(t) ? Date.now() : t;
  }
  function addPoint(row, time, a, h2o) {
    if (row) {
      if (rowsSeen.has(row)) return;
      rowsSeen.add(row);
      rowsCursor = Math.max(rowsCursor, row);
    }
    const t = timeOf(time);
    points.push({ t: t, a: a, h2o: h2o, row: row });
    if (points.length > 1 && points[points.length - 2].t > t) points.sort((p, q) => p.t - q.t);
    if (points.length > MaxPoints) points.splice(0, points.length - MaxPoints);
  }

  // The rows stored since the cursor: on start, and after a dropped stream.
  async function fetchRows(mine) {
    for (let page = 0; page < 50; page++) {
      const response = await fetch("/api/v1/rows?after=" + rowsCursor, { headers: authHeaders(), cache: "no-store" });
      if (mine !== session || refused(response)) return false;
      if (!response.ok) return true;
      const body = await response.json();
      const rows = body.rows || [];
      const before = rowsCursor;
      for (const r of rows) {
        // Marks of the table carry text; stored rows carry numbers.
        if (num(r["A ppm"]) === null && num(r["H2O ppm"]) === null) continue;
        addPoint(r.row, r.Time, num(r["A ppm"]), num(r["H2O ppm"]));
      }
      rowsCursor = Math.max(rowsCursor, num(body.next) ?? 0);
      if (!rows.length || !(rowsCursor > before)) break;
    }
    drawChart();
    return true;
  }

  async function seedThenStream(mine) {
    try { await fetchRows(mine); } catch (e) { /* the stream and the poll tell what is wrong */ }
    streamEvents(mine);
  }

  function handleEvent(type, data, mine) {
    if (type === "row") {
      addPoint(data.row, data.time, num(data.a_ppm), num(data.h2o_ppm));
      showProduced(data);
      drawChart();
      if (status) status.produced = data;
    } else if (type) {
      pollSoon(mine);
    }
  }

  function parseBlock(block, mine) {
    let type = "message", data = [];
    for (const line of block.split("\n")) {
      if (!line || line.startsWith(":")) continue;
      const colon = line.indexOf(":");
      const field = colon < 0 ? line : line.slice(0, colon);
      let value = colon < 0 ? "" : line.slice(colon + 1);
      if (value.startsWith(" ")) value = value.slice(1);
      if (field === "event") type = value;
      else if (field === "data") data.push(value);
    }
    if (!data.length) return;
    let parsed;
    try { parsed = JSON.parse(data.join("\n")); } catch (e) { return; }
    handleEvent(type, parsed, mine);
  }

  // EventSource sends no Authorization header: the stream is read by hand.
  async function streamEvents(mine) {
    let first = true;
    while (mine === session) {
      if (!first) {
        try { await fetchRows(mine); } catch (e) { /* retried below */ }
        if (mine !== session) return;
      }
      first = false;
      const abort = new AbortController();
      eventsAbort = abort;
      try {
        const response = await fetch("/api/v1/events",
                                     { headers: authHeaders({ "Accept": "text/event-stream" }),
                                       cache: "no-store", signal: abort.signal });
        if (mine !== session) return;
        if (refused(response)) return;
        if (!response.ok || !response.body) throw new Error((await readError(response)).text);
        document.body.dataset.events = "open";
        const reader = response.body.getReader();
        const decoder = new TextDecoder();
        let buffer = "";
        for (;;) {
          const { value, done } = await reader.read();
          if (done || mine !== session) break;
          buffer = (buffer + decoder.decode(value, { stream: true })).replace(/\r\n/g, "\n");
          let end;
          while ((end = buffer.indexOf("\n\n")) >= 0) {
            const block = buffer.slice(0, end);
            buffer = buffer.slice(end + 2);
            parseBlock(block, mine);
          }
        }
      } catch (e) {
        if (mine !== session) return;
      }
      document.body.dataset.events = "closed";
      if (mine !== session) return;
      setConnection("lost", "Live events lost; reconnecting…");
      await new Promise((resolve) => setTimeout(resolve, ReconnectMs));
    }
  }

  // ---- chart ----
  const chart = $("chart");
  // "hh:mm" or "hh:mm:ss", local time as the program's table has it.
  function clock(ms, seconds) {
    const d = new Date(ms);
    const two = (n) => String(n).padStart(2, "0");
    return two(d.getHours()) + ":" + two(d.getMinutes()) + (seconds ? ":" + two(d.getSeconds()) : "");
  }
  // Time ticks on round local times: every 1 s to 1 day.
  const TickSteps = [1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200, 10800, 21600, 43200, 86400]
    .map((s) => s * 1000);
  function timeTicks(t0, t1, most) {
    const span = t1 - t0;
    const step = TickSteps.find((s) => span / s <= most) || Math.ceil(span / most / 86400e3) * 86400e3;
    const offset = new Date(t0).getTimezoneOffset() * 60e3;  // UTC - local
    const ticks = [];
    for (let t = Math.ceil((t0 - offset) / step) * step + offset; t <= t1; t += step) ticks.push(t);
    return { ticks: ticks, seconds: step < 60e3 };
  }
  function drawChart() {
    chart.dataset.points = String(points.length);
    const box = chart.getBoundingClientRect();
    if (!box.width || !box.height) return;
    const ratio = window.devicePixelRatio || 1;
    const w = Math.round(box.width * ratio), h = Math.round(box.height * ratio);
    if (chart.width !== w || chart.height !== h) { chart.width = w; chart.height = h; }
    const g = chart.getContext("2d");
    g.setTransform(ratio, 0, 0, ratio, 0, 0);
    g.clearRect(0, 0, box.width, box.height);
    const css = getComputedStyle(document.documentElement);
    const color = (name) => css.getPropertyValue(name).trim();
    g.font = "12px system-ui, sans-serif";

    const values = [];
    for (const p of points) for (const v of [p.a, p.h2o]) if (v !== null && v > 0) values.push(v);
    if (!values.length) {
      g.fillStyle = color("--muted");
      g.textAlign = "center";
      g.fillText("No produced values yet", box.width / 2, box.height / 2);
      return;
    }
    let lo = Math.floor(Math.log10(Math.min(...values)));
    let hi = Math.ceil(Math.log10(Math.max(...values)));
    if (hi <= lo) hi = lo + 1;
    const t0 = points[0].t, t1 = Math.max(points[points.length - 1].t, t0 + 60e3);
    const label = (v, e) => (e >= 6 ? v / 10 ** e + "e" + e : e < 0 ? String(Number(v.toPrecision(3)))
                                                                   : v.toLocaleString("en-US"));

    const left = 56, right = 12, top = 10, bottom = 26;
    const pw = box.width - left - right, ph = box.height - top - bottom;
    const x = (t) => left + ((t - t0) / (t1 - t0)) * pw;
    const y = (v) => top + (1 - (Math.log10(v) - lo) / (hi - lo)) * ph;

    // Decades and their minor lines.
    g.strokeStyle = color("--line");
    g.fillStyle = color("--muted");
    g.textAlign = "right";
    g.textBaseline = "middle";
    g.lineWidth = 1;
    for (let e = lo; e <= hi; e++) {
      g.globalAlpha = 1;
      g.beginPath(); g.moveTo(left, y(10 ** e)); g.lineTo(left + pw, y(10 ** e)); g.stroke();
      g.fillText(label(10 ** e, e), left - 6, y(10 ** e));
      if (e < hi && hi - lo <= 4) {
        for (let k = 2; k < 10; k++) {
          g.globalAlpha = 0.35;
          g.beginPath(); g.moveTo(left, y(k * 10 ** e)); g.lineTo(left + pw, y(k * 10 ** e)); g.stroke();
          // With few decades, 2 and 5 of each are labelled too.
          if (hi - lo <= 2 && (k === 2 || k === 5)) {
            g.globalAlpha = 0.8;
            g.fillText(label(k * 10 ** e, e), left - 6, y(k * 10 ** e));
          }
        }
      }
    }
    g.globalAlpha = 1;
    // Time ticks.
    g.textAlign = "center";
    g.textBaseline = "top";
    const time = timeTicks(t0, t1, Math.max(2, Math.floor(pw / 90)));
    for (const t of time.ticks) {
      g.globalAlpha = 0.35;
      g.beginPath(); g.moveTo(x(t), top); g.lineTo(x(t), top + ph); g.stroke();
      g.globalAlpha = 1;
      g.fillText(clock(t, time.seconds), Math.min(Math.max(x(t), left + 24), left + pw - 24), top + ph + 6);
    }
    g.strokeStyle = color("--muted");
    g.strokeRect(left, top, pw, ph);

    // One line per species, broken where a value is missing or zero.
    const series = (key, stroke) => {
      g.strokeStyle = stroke;
      g.fillStyle = stroke;
      g.lineWidth = 2;
      g.beginPath();
      let drawing = false, count = 0, last = null;
      for (const p of points) {
        const v = p[key];
        if (v === null || !(v > 0)) { drawing = false; continue; }
        if (drawing) g.lineTo(x(p.t), y(v)); else g.moveTo(x(p.t), y(v));
        drawing = true; count++; last = p;
      }
      g.stroke();
      if (last) {  // the latest value as a dot
        g.beginPath(); g.arc(x(last.t), y(last[key]), 3, 0, 2 * Math.PI); g.fill();
      }
    };
    series("a", color("--a"));
    series("h2o", color("--h2o"));
  }
  new ResizeObserver(() => drawChart()).observe($("chart-box"));

  // ---- control ----
  function showControlMessage(kind, text, lines) {
    const m = $("control-message");
    m.className = "message " + kind;
    m.replaceChildren(document.createTextNode(text));
    if (lines && lines.length) {
      const ul = document.createElement("ul");
      for (const line of lines) {
        const li = document.createElement("li");
        li.textContent = line;
        ul.append(li);
      }
      m.append(ul);
    }
    m.hidden = false;
  }
  async function control(path, body, what) {
    if (access !== "control") return;
    const mine = session;
    const buttons = document.querySelectorAll("#controls button");
    buttons.forEach((b) => { b.disabled = true; });
    try {
      const response = await fetch(path, { method: "POST", cache: "no-store",
                                           headers: authHeaders({ "Content-Type": "application/json" }),
                                           body: JSON.stringify(body) });
      if (mine !== session || refused(response)) return;
      if (!response.ok) {
        const error = await readError(response);
        showControlMessage("error", what + " refused: " + error.text, error.lines);
      } else {
        const answer = await response.json().catch(() => ({}));
        showControlMessage("ok", what + " done" + (answer.mode ? ": " + answer.mode : answer.method ? ": " + answer.method : "") + ".");
      }
    } catch (e) {
      showControlMessage("error", what + " failed: " + e.message);
    } finally {
      buttons.forEach((b) => { b.disabled = false; });
      poll(mine);
    }
  }
  $("stop").addEventListener("click", () => control("/api/v1/mode", { mode: "stop" }, "Stop"));
  $("flush").addEventListener("click", () => control("/api/v1/mode", { mode: "flush" }, "Flush"));
  $("bypass").addEventListener("click", () => control("/api/v1/mode", { mode: "bypass" }, "Bypass"));
  $("apply-form").addEventListener("submit", (event) => {
    event.preventDefault();
    const body = { a_ppm: parseInt($("apply-a").value, 10), h2o_ppm: parseInt($("apply-h2o").value || "0", 10) };
    const limit = $("apply-b-limit").value.trim();
    if (limit !== "") body.b_limit = Number(limit);
    if (!Number.isInteger(body.a_ppm) || !Number.isInteger(body.h2o_ppm)) {
      showControlMessage("error", "Give A ppm and H2O ppm as whole numbers.");
      return;
    }
    control("/api/v1/mixture", body, "Apply " + body.a_ppm + " ppm A" + (body.h2o_ppm ? ", " + body.h2o_ppm + " ppm H2O" : ""));
  });

  // ---- token ----
  $("token-form").addEventListener("submit", (event) => {
    event.preventDefault();
    const value = $("token-input").value.trim();
    if (!value) return;
    token = value;
    sessionStorage.setItem(TokenKey, token);
    $("token-input").value = "";
    start();
  });
  $("forget-token").addEventListener("click", () => forgetToken(""));

  if (token) start(); else askToken("");
})();
