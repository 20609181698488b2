// The page's worker: runs the engine, so that a long list never stops the
// page. It follows the engine's code, the package's engine.js without its
// export, in the same script. It keeps the last scan's rows in the engine
// and hands the page a page of them at a time, as values.
"use strict";

const enginePromise = createEngine().then((engine) => {
  if (!engine._web_open()) throw new Error(engine.UTF8ToString(engine._web_message()));
  return engine;
});

// The engine's names of verdicts, reasons, today, before birth and counts.
let names = null;
const namesOf = (engine) => (names ??= JSON.parse(engine.UTF8ToString(engine._web_names())));

// Text in the engine's memory, for the length of a call.
function withText(engine, text, use) {
  const bytes = new TextEncoder().encode(text);
  const at = engine._malloc(bytes.length + 1);
  engine.HEAPU8.set(bytes, at);
  engine.HEAPU8[at + bytes.length] = 0;
  try {
    return use(at, bytes.length);
  } finally {
    engine._free(at);
  }
}

function check(engine, text, born) {
  const printed = withText(engine, text, (at, length) =>
    withText(engine, born, (bornAt, bornLength) =>
      engine.UTF8ToString(engine._web_check(at, length, bornAt, bornLength))));
  const { today, before_birth: beforeBirth } = namesOf(engine);
  return {
    printed, verdict: engine._web_verdict(), reasons: engine._web_reasons(),
    today: today[engine._web_dating(0)] ?? "",
    issuedAfter: engine._web_dating(1), issuedBy: engine._web_dating(2),
    beforeBirth: beforeBirth[engine._web_dating(3)] ?? "",
    bornGiven: born !== "", bornUnreadable: engine._web_dating(4) !== 0, born: engine._web_dating(5),
  };
}

// The last scan: its number, and the rows the filter shows, made when first asked.
let scanned = { id: 0, filtered: null };

function scan(engine, id, bytes, column, born, only, mask, keep) {
  scanned = { id, filtered: null };
  const input = new Uint8Array(bytes);
  const at = engine._malloc(Math.max(input.length, 1));
  if (at === 0) {
    postMessage({ type: "scanned", id, problem: "the file is too large to be checked in this page" });
    return;
  }
  engine.HEAPU8.set(input, at);
  try {
    // The columns as vekscan -c and --born take them, by the engine's own rule.
    const started = withText(engine, column, (columnAt) => withText(engine, born, (bornAt) =>
      engine._web_scan_begin(at, input.length, columnAt, bornAt, only, mask ? 1 : 0, keep ? 1 : 0)));
    let last = 0;
    while (started && engine._web_scan_step(16)) {
      const now = Date.now();
      if (now - last > 100) {
        last = now;
        postMessage({ type: "progress", id, done: engine._web_scan_bytes_read(), total: input.length,
                      records: engine._web_scan_count(0) });
      }
    }
    const problem = engine.UTF8ToString(engine._web_scan_problem());
    if (problem !== "") {
      postMessage({ type: "scanned", id, problem });
      return;
    }
    const rowsAt = engine._web_scan_rows();
    const rows = engine.HEAPU8.slice(rowsAt, rowsAt + engine._web_scan_rows_size());
    const counts = namesOf(engine).counts.map((_, k) => engine._web_scan_count(k));
    const rowCount = engine._web_scan_row_count();
    const columns = rowCount > 0 ? Object.keys(rowOf(engine, 0)) : [];
    postMessage({ type: "scanned", id, problem: "", rows: rows.buffer, counts, rowCount, columns,
                  born: born !== "", messages: engine.UTF8ToString(engine._web_scan_messages()) },
                [rows.buffer]);
  } finally {
    engine._web_scan_end();
    engine._free(at);
  }
}

// Row k of the last scan, as the engine writes it in JSON.
function rowOf(engine, k) {
  const at = engine._web_scan_row(k);
  if (engine._web_scan_row_size() === 0) throw new Error("out of memory: the row cannot be shown");
  return JSON.parse(new TextDecoder().decode(engine.HEAPU8.subarray(at, at + engine._web_scan_row_size())));
}

// A field as the CSV download writes it: no value is empty, a list is comma-separated.
const shown = (value) => value === null ? "" : Array.isArray(value) ? value.join(",") : String(value);

// The rows the filter shows: all but the valid ones.
function filteredRows(engine) {
  if (scanned.filtered === null) {
    const valid = namesOf(engine).verdicts.indexOf("valid");
    const count = engine._web_scan_row_count();
    const kept = new Int32Array(count);
    let n = 0;
    for (let k = 0; k < count; k++) if (engine._web_scan_row_verdict(k) !== valid) kept[n++] = k;
    scanned.filtered = kept.subarray(0, n);
  }
  return scanned.filtered;
}

// count rows from the from-th of those shown, the filter's or all.
function rows(engine, id, from, count, filter) {
  if (id !== scanned.id) return;
  const filtered = filter ? filteredRows(engine) : null;
  const total = filtered ? filtered.length : engine._web_scan_row_count();
  const start = Math.max(0, Math.min(from, total));
  const values = [];
  for (let k = start; k < Math.min(start + count, total); k++) {
    values.push(Object.values(rowOf(engine, filtered ? filtered[k] : k)).map(shown));
  }
  postMessage({ type: "rows", id, from: start, total, filter, rows: values });
}

onmessage = (event) => {
  const request = event.data;
  enginePromise.then((engine) => {
    if (request.type === "open") {
      postMessage({ type: "opened", date: engine.UTF8ToString(engine._web_date()),
                    firstList: engine._web_first_list(), names: namesOf(engine) });
    } else if (request.type === "check") {
      postMessage({ type: "checked", ...check(engine, request.text, request.born) });
    } else if (request.type === "scan") {
      scan(engine, request.id, request.bytes, request.column, request.born, request.only, request.mask,
           request.keep);
    } else if (request.type === "rows") {
      rows(engine, request.id, request.from, request.count, request.filter);
    }
  }).catch((error) => {
    const message = String(error.message || error);
    // A scan that broke off gives no rows, nor a page of rows that could not be made;
    // anything else leaves the page without the engine.
    if (request.type === "scan") postMessage({ type: "scanned", id: request.id, problem: message });
    else if (request.type === "rows") postMessage({ type: "rows", id: request.id, filter: request.filter, problem: message });
    else postMessage({ type: "failed", message });
  });
};
