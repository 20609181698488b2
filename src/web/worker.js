// The page's worker: runs the engine, so that a long list never stops the
// page. It follows the engine's code, the package's engine.js without its
// export, in the same script. It keeps the last scan's bytes, to make its
// rows again when the page's options change, and the rows in the engine,
// handing the page a page of them at a time.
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
    text, printed, verdict: engine._web_verdict(), reasons: engine._web_reasons(),
    today: today[dating(engine, "today")] ?? "",
    issuedAfter: dating(engine, "issued_after"), issuedBy: dating(engine, "issued_by"),
    beforeBirth: beforeBirth[dating(engine, "before_birth")] ?? "",
    bornGiven: born !== "", bornUnreadable: dating(engine, "born_unreadable") !== 0,
    born: dating(engine, "born"), possible: dating(engine, "possible") !== 0,
  };
}

// The last scan: its number; its bytes, columns and encoding, from which
// its rows are made again with other options; which making of them the
// engine holds, and their columns' names.
let scanned = { id: 0, bytes: null, column: "", born: "", encoding: "utf8", ask: 0, header: [] };

// The options the rows are made with, as the page gives them and is given them back.
const optionsOf = ({ only, mask, keep }) => ({ only, mask, keep });

// The fields of one CSV row as vekscan writes it (RFC 4180, CRLF last).
function csvFields(text) {
  const fields = [];
  let field = "";
  let quoted = false;
  for (let k = 0; k < text.length; k++) {
    const c = text[k];
    if (quoted) {
      if (c === '"' && text[k + 1] === '"') { field += '"'; k++; }
      else if (c === '"') quoted = false;
      else field += c;
    } else if (c === '"') quoted = true;
    else if (c === ",") { fields.push(field); field = ""; }
    else if (c === "\r" && k === text.length - 2) break;
    else field += c;
  }
  fields.push(field);
  return fields;
}

// The CSV text of the engine's rows from start to end.
const csvText = (engine, start, end) =>
  new TextDecoder().decode(engine.HEAPU8.subarray(engine._web_scan_rows() + start, engine._web_scan_rows() + end));

// Checks bytes as vekscan checks a file, with these columns, encoding and
// options; the problem, or the rows as CSV, for the download, which the
// engine keeps for the rows shown.
function make(engine, bytes, column, born, encoding, { only, mask, keep }, progress) {
  const input = new Uint8Array(bytes);
  const at = engine._malloc(Math.max(input.length, 1));
  if (at === 0) return { problem: "the file is too large to be checked in this page" };
  engine.HEAPU8.set(input, at);
  try {
    // The columns as vekscan -c and --born take them, by the engine's own rule.
    const started = withText(engine, column, (columnAt) => withText(engine, born, (bornAt) =>
      withText(engine, encoding, (encodingAt) =>
        engine._web_scan_begin(at, input.length, columnAt, bornAt, only, mask ? 1 : 0, keep ? 1 : 0,
                               encodingAt))));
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
    return {
      problem: "", rows: engine.HEAPU8.slice(rowsAt, rowsAt + engine._web_scan_rows_size()).buffer,
      rowCount: engine._web_scan_row_count(), kept: engine._web_scan_kept(),
      header: csvFields(csvText(engine, 0, engine._web_scan_row_start(0))),
    };
  } finally {
    engine._web_scan_end();
    engine._free(at);
  }
}

// What the page is given of rows made: all but the bytes of the CSV, which
// go with the message.
function madeMessage(type, id, ask, made, options) {
  if (made.problem !== "") return [{ type, id, ask, problem: made.problem }, []];
  scanned.ask = ask;
  scanned.header = made.header;
  return [{ type, id, ask, problem: "", rows: made.rows, rowCount: made.rowCount, kept: made.kept,
            columns: made.header, options: optionsOf(options) }, [made.rows]];
}

function scan(engine, request) {
  const { id, ask, bytes, column, born, encoding } = request;
  scanned = { id, bytes, column, born, encoding, ask: 0, header: [] };
  const made = make(engine, bytes, column, born, encoding, request, (done, total, records) =>
    postMessage({ type: "progress", id, ask, done, total, records }));
  if (made.problem !== "") {
    scanned.bytes = null;
    postMessage({ type: "scanned", id, ask, problem: made.problem });
    return;
  }
  const counts = namesOf(engine).counts.map((_, k) => engine._web_scan_count(k));
  const [message, transfer] = madeMessage("scanned", id, ask, made, request);
  postMessage({ ...message, counts, possible: engine._web_scan_possible(), born: born !== "",
                messages: engine.UTF8ToString(engine._web_scan_messages()) }, transfer);
}

// The last scan's rows made again with the options the page has now: the
// same bytes, columns and encoding give the same counts.
function remake(engine, request) {
  const { id, ask } = request;
  if (id !== scanned.id || scanned.bytes === null) return;
  const made = make(engine, scanned.bytes, scanned.column, scanned.born, scanned.encoding, request,
                    (done, total, records) => postMessage({ type: "progress", id, ask, done, total, records }));
  // Options refused leave the rows made before; a scan that broke off, none.
  if (made.problem !== "" && engine._web_scan_rows_size() === 0) scanned.ask = 0;
  postMessage(...madeMessage("made", id, ask, made, request));
}

// count rows from the from-th, of the making the page asks for, as their fields' texts.
function rows(engine, id, ask, from, count) {
  if (id !== scanned.id || ask !== scanned.ask) return;
  const total = engine._web_scan_row_count();
  const start = Math.max(0, Math.min(from, total));
  const values = [];
  for (let k = start; k < Math.min(start + count, total); k++) {
    values.push(csvFields(csvText(engine, engine._web_scan_row_start(k), engine._web_scan_row_start(k + 1))));
  }
  postMessage({ type: "rows", id, ask, from: start, total, rows: values });
}

// "Find in text": every find of the bytes by the engine's web_find (each
// hidden as vek_redact does, with all nine digits when all), the first
// kFindsShown of them as the page lists them, and the bytes with those
// taken hidden, for the download.
const kFindsShown = 1000;
let findLayout = null;
function findIn(engine, { id, bytes, all }) {
  findLayout ??= JSON.parse(engine.UTF8ToString(engine._web_find_layout()));
  const layout = findLayout;
  const input = new Uint8Array(bytes);
  const at = engine._malloc(Math.max(input.length, 1));
  if (at === 0) return { type: "found", id, problem: "the text is too large to be searched in this page" };
  let words;
  let count;
  try {
    engine.HEAPU8.set(input, at);
    count = engine._web_find(0, at, input.length, 1, all ? layout.redact_all : 0);
    if (count < 0) return { type: "found", id, problem: "the text is too large to be searched in this page" };
    const from = engine._web_found() >> 2;
    words = engine.HEAP32.slice(from, from + count * layout.words);
  } finally {
    engine._free(at);
  }
  const { today } = namesOf(engine);
  const redacted = input.slice();
  const finds = [];
  let taken = 0;
  let line = 1;
  let counted = 0;
  for (let k = 0; k < count; k++) {
    const record = k * layout.words;
    const offset = words[record + layout.offset];
    const length = words[record + layout.length];
    // Lines as vekfind counts them: LF, CR LF and a CR alone end one.
    for (; counted < offset; counted++) {
      const c = input[counted];
      if (c === 10 || (c === 13 && input[counted + 1] !== 10)) line++;
    }
    const hidden = new Uint8Array(words.buffer, words.byteOffset + (record + layout.hidden) * 4, length);
    const isTaken = words[record + layout.taken] === 1;
    if (isTaken) {
      redacted.set(hidden, offset);
      taken++;
    }
    if (finds.length < kFindsShown) {
      const bits = words[record + layout.found] >>> 0;
      finds.push({
        line, offset, length, text: String.fromCharCode(...input.subarray(offset, offset + length)),
        today: today[words[record + layout.today]] ?? "", score: words[record + layout.score],
        words: layout.rules.filter((_, r) => (bits >>> r) & 1), taken: isTaken,
      });
    }
  }
  return { type: "found", id, problem: "", count, taken, finds, bytes: input.buffer,
           redacted: redacted.buffer };
}

onmessage = (event) => {
  const request = event.data;
  enginePromise.then((engine) => {
    if (request.type === "open") {
      postMessage({ type: "opened", date: engine.UTF8ToString(engine._web_date()),
                    firstList: engine._web_first_list(), names: namesOf(engine),
                    choices: JSON.parse(engine.UTF8ToString(engine._web_scan_choices())) });
    } else if (request.type === "check") {
      postMessage({ type: "checked", ...check(engine, request.text, request.born) });
    } else if (request.type === "scan") {
      scan(engine, request);
    } else if (request.type === "make") {
      remake(engine, request);
    } else if (request.type === "rows") {
      rows(engine, request.id, request.ask, request.from, request.count);
    } else if (request.type === "find") {
      const found = findIn(engine, request);
      postMessage(found, found.problem === "" ? [found.bytes, found.redacted] : []);
    }
  }).catch((error) => {
    const message = String(error.message || error);
    // A scan that broke off gives no rows, nor a page of rows that could not be made;
    // anything else leaves the page without the engine.
    if (request.type === "scan") postMessage({ type: "scanned", id: request.id, ask: request.ask, problem: message });
    else if (request.type === "make") postMessage({ type: "made", id: request.id, ask: request.ask, problem: message });
    else if (request.type === "rows") {
      postMessage({ type: "rows", id: request.id, ask: request.ask, problem: message });
    } else if (request.type === "find") postMessage({ type: "found", id: request.id, problem: message });
    else postMessage({ type: "failed", message });
  });
};
