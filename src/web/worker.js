// The page's worker: runs the engine, so that a long list never stops the
// page. It follows the engine's code, the package's engine.js without its
// export, in the same script.
"use strict";

const enginePromise = createEngine().then((engine) => {
  if (!engine._web_open()) throw new Error(engine.UTF8ToString(engine._web_message()));
  return engine;
});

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
  const name = (f, k) => engine.UTF8ToString(f(k));
  return {
    printed, verdict: engine._web_verdict(), reasons: engine._web_reasons(),
    today: name(engine._web_today_name, engine._web_dating(0)),
    issuedAfter: engine._web_dating(1), issuedBy: engine._web_dating(2),
    beforeBirth: name(engine._web_before_birth_name, engine._web_dating(3)),
    bornGiven: born !== "", bornUnreadable: engine._web_dating(4) !== 0, born: engine._web_dating(5),
  };
}

// A column as vekscan -c and --born take it: a number from 1, or a name.
function columnOf(text) {
  const number = /^[0-9]+$/.test(text) ? Number(text) : 0;
  return { number, name: text !== "" && number === 0 ? text : "" };
}

function scan(engine, bytes, column, born) {
  engine.FS.writeFile("/input", new Uint8Array(bytes));
  const csv = column !== "";
  const numbers = columnOf(column);
  const births = columnOf(born);
  const total = bytes.byteLength;
  const started = withText(engine, "/input", (path) =>
    withText(engine, numbers.name, (at) => withText(engine, births.name, (bornAt) =>
      engine._web_scan_begin(path, csv ? 1 : 0, numbers.number, at, births.number, bornAt))));
  let last = 0;
  while (started && engine._web_scan_step(16)) {
    const now = Date.now();
    if (now - last > 100) {
      last = now;
      postMessage({ type: "progress", done: engine._web_scan_bytes_read(), total,
                    records: engine._web_scan_count(0) });
    }
  }
  const size = engine._web_scan_rows_size();
  const rows = engine.HEAPU8.slice(engine._web_scan_rows(), engine._web_scan_rows() + size);
  const counts = [];
  for (let k = 0; k < 23; k++) counts.push(engine._web_scan_count(k));
  // By VEK_TODAY_*, as far as the engine has names.
  const todayNames = [];
  for (let name; (name = engine.UTF8ToString(engine._web_today_name(todayNames.length))) !== "";) {
    todayNames.push(name);
  }
  const messages = engine.UTF8ToString(engine._web_scan_messages());
  engine._web_scan_end();
  engine.FS.unlink("/input");
  postMessage({ type: "scanned", rows: rows.buffer, counts, todayNames, born: born !== "", messages },
              [rows.buffer]);
}

onmessage = (event) => {
  const request = event.data;
  enginePromise.then((engine) => {
    if (request.type === "open") {
      postMessage({ type: "opened", date: engine.UTF8ToString(engine._web_date()),
                    firstList: engine._web_first_list() });
    } else if (request.type === "check") {
      postMessage({ type: "checked", ...check(engine, request.text, request.born) });
    } else if (request.type === "scan") {
      scan(engine, request.bytes, request.column, request.born);
    }
  }, (error) => postMessage({ type: "failed", message: String(error.message || error) }));
};
