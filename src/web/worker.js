// The page's worker: runs the engine, so that a long list never stops the
// page. It follows the engine's code, the package's engine.js without its
// export, in the same script. It keeps the last scan's rows in the engine
// and hands the page a page of them at a time, as values; and the scan's
// bytes, to make its download again when its options have changed.
"use strict";

const enginePromise = createEngine().then((engine) => {
  if (!engine._web_open()) throw new Error(engine.UTF8ToString(engine._web_message()));
  return engine;
});

// The engine's names of verdicts, reasons, today, before birth and counts.
let names = null;
const namesOf = (engine) => (names ??= JSON.parse(engine.UTF8ToString(engine._web_names())));

// What web_dating gives of the last check, by name: its slots as the
// engine's web_layout names them.
let datingSlots = null;
function dating(engine, name) {
  datingSlots ??= JSON.parse(engine.UTF8ToString(engine._web_layout())).dating;
  const slot = datingSlots.indexOf(name);
  if (slot < 0) throw new Error(`the engine gives no ${name}`);
  return engine._web_dating(slot);
}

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
    today: today[dating(engine, "today")] ?? "",
    issuedAfter: dating(engine, "issued_after"), issuedBy: dating(engine, "issued_by"),
    beforeBirth: beforeBirth[dating(engine, "before_birth")] ?? "",
    bornGiven: born !== "", bornUnreadable: dating(engine, "born_unreadable") !== 0,
    born: dating(engine, "born"),
  };
}

// The last scan: its number; its bytes and columns, from which a download
// with other options is made again; the rows the filter shows, made when
// first asked.
let scanned = { id: 0, bytes: null, column: "", born: "", filtered: null };

// The download's options, as the page gives them and is given them back.
const optionsOf = ({ only, mask, keep }) => ({ only, mask, keep });

// Checks bytes as vekscan checks a file, with these columns and the
// download's options; the problem, or the download's CSV rows. What makes
// the rows shown and the counts stays in the engine.
function make(engine, bytes, column, born, { only, mask, keep }, progress) {
  const input = new Uint8Array(bytes);
  const at = engine._malloc(Math.max(input.length, 1));
  if (at === 0) return { problem: "the file is too large to be checked in this page" };
  engine.HEAPU8.set(input, at);
  try {
    // The columns as vekscan -c and --born take them, by the engine's own rule.
    const started = withText(engine, column, (columnAt) => withText(engine, born, (bornAt) =>
      engine._web_scan_begin(at, input.length, columnAt, bornAt, only, mask ? 1 : 0, keep ? 1 : 0)));
    const records = namesOf(engine).counts.findIndex(([of]) => of === "records");
    let last = 0;
    while (started && engine._web_scan_step(16)) {
      const now = Date.now();
      if (now - last > 100) {
        last = now;
        progress(engine._web_scan_bytes_read(), input.length, engine._web_scan_count(records));
      }
    }
    const problem = engine.UTF8ToString(engine._web_scan_problem());
    if (problem !== "") return { problem };
    const rowsAt = engine._web_scan_rows();
    return { problem: "", rows: engine.HEAPU8.slice(rowsAt, rowsAt + engine._web_scan_rows_size()).buffer };
  } finally {
    engine._web_scan_end();
    engine._free(at);
  }
}

function scan(engine, request) {
  const { id, bytes, column, born } = request;
  scanned = { id, bytes, column, born, filtered: null };
  const made = make(engine, bytes, column, born, request, (done, total, records) =>
    postMessage({ type: "progress", id, done, total, records }));
  if (made.problem !== "") {
    scanned.bytes = null;
    postMessage({ type: "scanned", id, problem: made.problem });
    return;
  }
  const counts = namesOf(engine).counts.map((_, k) => engine._web_scan_count(k));
  const rowCount = engine._web_scan_row_count();
  const columns = rowCount > 0 ? Object.keys(rowOf(engine, 0)) : [];
  postMessage({ type: "scanned", id, problem: "", rows: made.rows, options: optionsOf(request), counts,
                rowCount, columns, born: born !== "",
                messages: engine.UTF8ToString(engine._web_scan_messages()) },
              [made.rows]);
}

// The last scan's download made again with the options the page has now:
// the same bytes and columns give the same rows shown and counts.
function download(engine, request) {
  const { id, ask } = request;
  if (id !== scanned.id || scanned.bytes === null) return;
  const made = make(engine, scanned.bytes, scanned.column, scanned.born, request, () => {});
  scanned.filtered = null;
  if (made.problem !== "") {
    postMessage({ type: "download", id, ask, problem: made.problem });
    return;
  }
  postMessage({ type: "download", id, ask, problem: "", rows: made.rows, options: optionsOf(request) },
              [made.rows]);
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
    const rows = new Int32Array(count);
    let n = 0;
    for (let k = 0; k < count; k++) if (engine._web_scan_row_verdict(k) !== valid) rows[n++] = k;
    scanned.filtered = rows.subarray(0, n);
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
      scan(engine, request);
    } else if (request.type === "download") {
      download(engine, request);
    } else if (request.type === "rows") {
      rows(engine, request.id, request.from, request.count, request.filter);
    }
  }).catch((error) => {
    const message = String(error.message || error);
    // A scan that broke off gives no rows, nor a page of rows that could not be made;
    // anything else leaves the page without the engine.
    if (request.type === "scan") postMessage({ type: "scanned", id: request.id, problem: message });
    else if (request.type === "download") {
      postMessage({ type: "download", id: request.id, ask: request.ask, problem: message });
    }
    else if (request.type === "rows") postMessage({ type: "rows", id: request.id, filter: request.filter, problem: message });
    else postMessage({ type: "failed", message });
  });
};
