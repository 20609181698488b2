// The engine under Node, against the built vek on the same data: web_check
// gives byte for byte what vek prints, for places from lines longer than
// the 127 bytes a list is read in, whose first piece has no line feed.
//
//   ENGINE (build/web/src/web/vek_engine.js) and VEK (build/default/vek) may
//   name others.

import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { copyFileSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";

const root = resolve(import.meta.dirname, "../..");
const enginePath = process.env.ENGINE || join(root, "build/web/src/web/vek_engine.js");
const vek = process.env.VEK || join(root, "build/default/vek");

// The shipped data with a place list of long lines: area 001's place is
// the rest of a 200-byte line's first piece; 002-003's fills its piece to
// the byte, its line feed read as a piece of its own; 004-007's is whole;
// 035-728's is the first piece of a last line with no line feed.
const places =
  "001:001:" + "L".repeat(200) + "\n" +
  "002:003:" + "M".repeat(119) + "\n" +
  "004:007:Maine\n" +
  "010:034:Massachusetts: " + "S".repeat(100) + "\n" +
  "035:728:" + "N".repeat(150);

// Each kind of answer vek gives, and each line of the list.
const numbers = ["001-08-1234", "002-08-1234", "003-08-1234", "004-08-1234", "008-08-1234",
                 "010-08-1234", "050-01-1234", "728-14-1234", "000-12-3456", "078-05-1120",
                 "12", ""];

// A new engine on its shipped data.
async function openedEngine() {
  const { default: createEngine } = await import(pathToFileURL(enginePath).href);
  const engine = await createEngine();
  assert.equal(engine._web_open(), 1, engine.UTF8ToString(engine._web_message()));
  return engine;
}

// bytes in the engine's memory, with a NUL after them; the caller frees them.
function textAt(engine, bytes) {
  const at = engine._malloc(bytes.length + 1);
  engine.HEAPU8.set(bytes, at);
  engine.HEAPU8[at + bytes.length] = 0;
  return at;
}

// The bytes from at up to the NUL, as Latin-1 text: vek's bytes unchanged.
function stringAt(heap, at) {
  let end = at;
  while (heap[end] !== 0) end++;
  return Buffer.from(heap.subarray(at, end)).toString("latin1");
}

test("web_check prints what vek prints, for places from long lines too", async (t) => {
  const dir = mkdtempSync(join(tmpdir(), "vek-engine-"));
  t.after(() => rmSync(dir, { recursive: true, force: true }));
  for (const name of ["VEKHIGH.DAT", "FAKEVEKS.LST", "VEKWHEN.DAT", "VEKDATES.DAT"]) {
    copyFileSync(join(root, "data", name), join(dir, name));
  }
  writeFileSync(join(dir, "VEKWHERE.LST"), places);

  const { default: createEngine } = await import(pathToFileURL(enginePath).href);
  const engine = await createEngine();
  // The engine reads its data from /data: the same list there.
  engine.FS.writeFile("/data/VEKWHERE.LST", places);
  assert.equal(engine._web_open(), 1, engine.UTF8ToString(engine._web_message()));

  for (const number of numbers) {
    const run = spawnSync(vek, [number], { cwd: dir, encoding: "latin1" });
    const bytes = Buffer.from(number, "latin1");
    const at = textAt(engine, bytes);
    const printed = stringAt(engine.HEAPU8, engine._web_check(at, bytes.length, at + bytes.length, 0));
    engine._free(at);
    assert.equal(printed, run.stdout + run.stderr, number);
  }

  // The fixture does what it is for: a place with no line feed of its own,
  // so no blank line after it, and one with.
  const printed = (number) => spawnSync(vek, [number], { cwd: dir, encoding: "latin1" }).stdout;
  assert.ok(printed("001-08-1234").includes("L".repeat(119) + "\nThis Social"), "a piece of a long line");
  assert.ok(printed("002-08-1234").includes("M".repeat(119) + "\nThis Social"), "a piece of 127 bytes");
  assert.ok(printed("004-08-1234").includes("Maine\n\nThis Social"), "a whole line");
});

// The download's rows come from vekscan's row code: masked, they name no
// place, years or dates (which would give the area and group back); the
// input is read as vekscan reads it, UTF-16 after its mark, a CR alone a
// line end.
test("web_scan's masked download hides the place, years and dates", async () => {
  const engine = await openedEngine();
  const heapText = (bytes) => textAt(engine, bytes);
  const download = (bytes, mask) => {
    const input = heapText(bytes);
    const none = heapText(Buffer.alloc(0));
    const utf8 = heapText(Buffer.from("utf8"));
    assert.equal(engine._web_scan_begin(input, bytes.length, none, none, 7, mask, 0, utf8), 1,
                 engine.UTF8ToString(engine._web_scan_problem()));
    while (engine._web_scan_step(16)) {}
    const rows = engine.UTF8ToString(engine._web_scan_rows(), engine._web_scan_rows_size());
    engine._web_scan_end();
    engine._free(input);
    engine._free(none);
    engine._free(utf8);
    return rows;
  };
  // An encoding vekscan does not read, and no kind of record chosen, are refused.
  for (const [encoding, only, says] of [["ebcdic", 7, /^the encoding is utf8, latin1, cp1252, utf16/],
                                        ["utf8", 0, /^the rows need one kind of record or more$/]]) {
    const none = heapText(Buffer.alloc(0));
    const named = heapText(Buffer.from(encoding));
    assert.equal(engine._web_scan_begin(none, 0, none, none, only, 0, 0, named), 0, encoding);
    assert.match(engine.UTF8ToString(engine._web_scan_problem()), says);
    engine._free(none);
    engine._free(named);
  }
  const header = "line,input,number,verdict,reasons,area,group,serial,place,years,today," +
                 "possible,issued_after,issued_by\r\n";
  const utf16 = Buffer.concat([Buffer.from([0xFF, 0xFE]), Buffer.from("001-08-1234\r", "utf16le")]);
  assert.equal(download(utf16, 1), header + "1,***-**-1234,***-**-1234,valid,,,,,,,issued,yes,,\r\n");
  assert.equal(download(Buffer.from("001-08-1234\r12\r"), 0), header +
               "1,001-08-1234,001-08-1234,valid,,001,08,1234,New Hampshire,2008-2010,issued,yes," +
               "2008-10-01,2010-08-02\r\n2,12,,malformed,too-few-digits,,,,,,malformed,no,,\r\n");
});

// The warnings vekscan gives at the end of a run are the scan's messages
// too, in the page's words: lines that look like CSV with a header, and
// records with bytes that are not UTF-8.
test("web_scan's messages warn of CSV read as lines, and of bytes that are not UTF-8", async () => {
  const engine = await openedEngine();
  const heapText = (bytes) => textAt(engine, bytes);
  const messages = (bytes, column) => {
    const input = heapText(bytes);
    const columnAt = heapText(Buffer.from(column));
    const none = heapText(Buffer.alloc(0));
    const utf8 = heapText(Buffer.from("utf8"));
    assert.equal(engine._web_scan_begin(input, bytes.length, columnAt, none, 7, 0, 0, utf8), 1,
                 engine.UTF8ToString(engine._web_scan_problem()));
    while (engine._web_scan_step(16)) {}
    const said = engine.UTF8ToString(engine._web_scan_messages());
    engine._web_scan_end();
    for (const at of [input, columnAt, none, utf8]) engine._free(at);
    return said;
  };
  const csv = Buffer.from("id,name,ssn\n1,Bob,123-45-6789\n2,Al,078-05-1120\n");
  const cases = [
    ["a CSV export read as lines", csv, "",
     "the first line looks like a CSV header (id, name, ssn): each line is checked whole as one " +
     "number; to check one column, enter \"ssn\" as the CSV column\n"],
    ["the same with its column", csv, "ssn", ""],
    ["semicolons, which the page does not split", Buffer.from("a;SSN\nx;1\n"), "",
     "the first line looks like a CSV header (a, SSN): each line is checked whole as one number; " +
     "the page reads CSV with commas between fields: to check one column, save the file so and " +
     "enter \"SSN\" as the CSV column\n"],
    ["numbers", Buffer.from("123-45-6789\n078-05-1120\n"), "", ""],
    ["Latin-1 read as UTF-8", Buffer.from("123-45-6789\nJos\xe9\n\xff\n", "latin1"), "",
     "2 records had bytes that are not UTF-8, shown as U+FFFD: if the input is Latin-1 or " +
     "Windows-1252, choose Latin-1 or Windows-1252 as the encoding\n"],
    ["UTF-8's own", Buffer.from("caf\u00e9 123-45-6789\n"), "", ""],
  ];
  for (const [what, bytes, column, said] of cases) assert.equal(messages(bytes, column), said, what);
});

// The one number's possible, which the page leads with when the data cannot
// date it, is vek_possible's: the vectors' column for each text.
test("web_dating's possible is the vectors' for every text of the shipped data", async () => {
  const engine = await openedEngine();
  const slot = JSON.parse(engine.UTF8ToString(engine._web_layout())).dating.indexOf("possible");
  assert.ok(slot >= 0, "web_layout names a possible slot");
  const texts = readFileSync(join(root, "tests/vectors/inputs.txt"), "utf8").split("\n").slice(0, -1);
  const rows = readFileSync(join(root, "tests/vectors/shipped.tsv"), "utf8").split("\n").slice(1, -1);
  const column = readFileSync(join(root, "tests/vectors/shipped.tsv"), "utf8").split("\n")[0]
    .split("\t").indexOf("possible");
  assert.equal(rows.length, texts.length);
  const differ = [];
  texts.forEach((text, k) => {
    const bytes = Buffer.from(text, "utf8");
    const at = textAt(engine, bytes);
    engine._web_check(at, bytes.length, at + bytes.length, 0);
    engine._free(at);
    const want = rows[k].split("\t")[column] === "yes";
    if ((engine._web_dating(slot) !== 0) !== want) differ.push(text);
  });
  assert.deepEqual(differ.slice(0, 10), []);
  assert.ok(rows.some((row) => row.split("\t")[column] === "no"), "both answers come up");
});
