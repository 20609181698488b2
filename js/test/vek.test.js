// The package as installed from its tarball: the conformance vectors, every
// field of every row, on the shipped data and on data given as bytes; texts
// in each form the package takes; refused data and arguments; the READMEs'
// examples; the tarball's files. js/test/run runs it in a scratch project,
// with VEK_ROOT the source tree and VEK_TARBALL the tarball.

import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { Writable } from "node:stream";
import { join } from "node:path";
import { inspect } from "node:util";
import { runInNewContext } from "node:vm";
import { DataError, check, open } from "vek";

const root = process.env.VEK_ROOT;
assert.ok(root, "VEK_ROOT names the source tree");
const vectors = join(root, "tests/vectors");

// vekscan's TSV rows as objects by its header, its escapes undone.
function tsvRows(text) {
  const escapes = { t: "\t", r: "\r", n: "\n", "\\": "\\" };
  const [header, ...rows] = text.split("\n").filter((line) => line !== "")
    .map((line) => line.split("\t").map((f) => f.replace(/\\(.)/g, (_, c) => escapes[c])));
  return rows.map((row) => Object.fromEntries(header.map((name, k) => [name, row[k]])));
}

// The answer a row gives: its empty fields are the JSON lines' nulls, its
// possible JSON's true or false.
function answerOf(row) {
  const field = (name) => (row[name] === "" ? null : row[name]);
  assert.ok(row.possible === "yes" || row.possible === "no", `possible is ${row.possible}`);
  return {
    number: row.area === "" ? null : `${row.area}-${row.group}-${row.serial}`,
    today: row.today,
    possible: row.possible === "yes",
    verdict: row.verdict,
    reasons: row.reasons === "" ? [] : row.reasons.split(","),
    area: field("area"),
    group: field("group"),
    serial: field("serial"),
    place: field("place"),
    years: field("years"),
    issued_after: field("issued_after"),
    issued_by: field("issued_by"),
  };
}

// The lines of inputs.txt as vekscan reads them.
const inputs = readFileSync(join(vectors, "inputs.txt"), "utf8").split("\n").slice(0, -1)
  .map((line) => line.replace(/\r$/, ""));

// The files of a data folder, as bytes.
function filesOf(dir) {
  return Object.fromEntries(readdirSync(dir).map((name) => [name, readFileSync(join(dir, name))]));
}

// An answer's fields, each read by its name, as a caller reads them.
const fieldNames = ["number", "today", "possible", "verdict", "reasons", "area", "group", "serial", "place",
                    "years", "issued_after", "issued_by"];
const fieldsOf = (answer) => Object.fromEntries(fieldNames.map((name) => [name, answer[name]]));

// The answers that columns give, each field its name of its code, with no
// number, which columns leave out.
function answersOf(columns) {
  return Array.from({ length: columns.length }, (_, k) => Object.fromEntries(Object.entries(columns.codes)
    .map(([name, codes]) => [name, columns.names[name][codes[k]]])));
}

// The rows that differ, at most five of them, for the message.
function differences(got, want) {
  const differ = [];
  if (got.length !== want.length) return [{ got: got.length, want: want.length }];
  for (let k = 0; k < want.length && differ.length < 5; k++) {
    const fields = fieldsOf(got[k]);
    if (JSON.stringify(fields) !== JSON.stringify(want[k])) differ.push({ k, got: fields, want: want[k] });
  }
  return differ;
}

test("the conformance vectors, every field of every row, each text in every form", async () => {
  const bytes = (text) => new TextEncoder().encode(text);
  const sets = [
    ["shipped.tsv", undefined, readFileSync(join(root, "data/VEKHIGH.DAT"))],
    ["fixture.tsv", filesOf(join(vectors, "fixture")), undefined],
    ["undated.tsv", filesOf(join(vectors, "undated")), undefined],
  ];
  // All open at once: each answers from its own data.
  const opened = await Promise.all(sets.map(([, files]) => open(files && { files })));
  for (const [k, [name, files, shippedHigh]] of sets.entries()) {
    const data = opened[k];
    const rows = tsvRows(readFileSync(join(vectors, name), "utf8"));
    assert.deepEqual(rows.map((row) => Number(row.line)), inputs.map((_, k) => k + 1), name);
    const want = rows.map(answerOf);
    // A text is read up to a NUL, as vek reads it.
    const forms = [
      ["strings", inputs],
      ["bytes", inputs.map(bytes)],
      ["strings with a NUL", inputs.map((text) => `${text}\u0000123-45-6789`)],
      ["bytes with a NUL", inputs.map((text) => bytes(`${text}\u0000001-08-1234`))],
      ["strings and bytes", inputs.map((text, k) => (k % 2 ? bytes(text) : text))],
    ];
    for (const [form, texts] of forms) {
      assert.deepEqual(differences(data.checkAll(texts), want), [], `${name}, ${form}`);
    }
    assert.deepEqual(differences(inputs.map((text) => data.check(text)), want), [], `${name}, check`);
    if (files === undefined) {
      assert.deepEqual(differences(inputs.map((text) => check(text)), want), [], `${name}, the module's check`);
    }
    // More texts than one call into the engine takes.
    const many = Array.from({ length: 5 }, () => inputs).flat();
    const wantMany = Array.from({ length: 5 }, () => want).flat();
    assert.deepEqual(differences(data.checkAll(many), wantMany), [], `${name}, ${many.length} texts`);
    // As columns: each field's codes and the names they stand for, from a
    // data set that has answered nothing before.
    const fresh = await open(files && { files });
    const everyForm = [...forms.map(([form, texts]) => [form, texts, want]), ["many", many, wantMany]];
    for (const [form, texts, wanted] of everyForm) {
      const columns = fresh.checkAll(texts, { columns: true });
      assert.deepEqual(Object.keys(columns.codes), fieldNames.slice(1), `${name}, ${form} as columns`);
      assert.deepEqual(Object.keys(columns.names), fieldNames.slice(1), `${name}, ${form} as columns`);
      assert.equal(columns.length, texts.length);
      for (const codes of Object.values(columns.codes)) assert.equal(codes.length, texts.length);
      assert.deepEqual(differences(answersOf(columns), wanted.map(({ number, ...rest }) => rest)), [],
                       `${name}, ${form} as columns`);
    }
    fresh.close();
    // Any iterable.
    assert.deepEqual(differences(data.checkAll(new Set(inputs.slice(0, 50))), want.slice(0, 50)), [],
                     `${name}, a Set`);
    const high = shippedHigh ?? files["VEKHIGH.DAT"];
    assert.equal(data.date, new TextDecoder().decode(high.subarray(0, 8)), name);
  }
  for (const data of opened) data.close();
});

// What a caller can make of an answer: each gives every field, as a plain
// object would.
const ways = [
  ["spread", (answer) => ({ ...answer })],
  ["structuredClone", (answer) => structuredClone(answer)],
  ["Object.keys", (answer) => Object.fromEntries(Object.keys(answer).map((name) => [name, answer[name]]))],
  ["Object.entries", (answer) => Object.fromEntries(Object.entries(answer))],
  ["JSON.stringify", (answer) => JSON.parse(JSON.stringify(answer))],
  ["Object.assign", (answer) => Object.assign({}, answer)],
];

// What console.table prints of them.
function table(rows) {
  let printed = "";
  const stream = new Writable({ write: (chunk, _, done) => { printed += chunk; done(); } });
  new console.Console({ stdout: stream, stderr: stream, colorMode: false }).table(rows);
  return printed;
}

test("checkAll's and check's answers are plain objects: every field whichever way they are read", async () => {
  const want = tsvRows(readFileSync(join(vectors, "shipped.tsv"), "utf8")).map(answerOf);
  const data = await open();
  const answers = data.checkAll(inputs);
  const one = data.check(inputs[0]);
  const shipped = check(inputs[0]);
  data.close();
  // Other data in the memory the closed set held: every place another.
  const elsewhere = new TextEncoder().encode("001:999:Elsewhere\n");
  const other = await open({ files: { ...filesOf(join(root, "data")), "VEKWHERE.LST": elsewhere } });
  assert.equal(other.check("001-08-1234").place, "Elsewhere");
  for (const [what, answer] of [["checkAll", answers[0]], ["check", one], ["the module's check", shipped]]) {
    assert.equal(Object.getPrototypeOf(answer), Object.prototype, what);
    assert.deepEqual(Object.keys(answer), fieldNames, what);
    assert.ok(Object.isFrozen(answer) && Object.isFrozen(answer.reasons), what);
    assert.throws(() => { answer.verdict = "not-valid"; }, TypeError, what);
    assert.throws(() => { answer.reasons.push("area"); }, TypeError, what);
  }
  for (const [way, make] of ways) {
    assert.deepEqual(differences(answers.map(make), want), [], way);
    assert.deepEqual(answers.map((answer) => Object.keys(make(answer))), want.map(() => fieldNames), way);
    assert.deepEqual(make(one), want[0], `check, ${way}`);
  }
  assert.deepEqual(answers.map((answer) => JSON.stringify(answer)), want.map((w) => JSON.stringify(w)));
  assert.equal(table(answers.slice(0, 40)), table(want.slice(0, 40)));
  assert.equal(inspect(answers[0]), inspect(want[0]));
  other.close();
});

test("data vek refuses rejects with a DataError: vek's message, its file and reason", async () => {
  const fixture = filesOf(join(vectors, "fixture"));
  const without = (name) => Object.fromEntries(Object.entries(fixture).filter(([n]) => n !== name));
  // [the files, the file vek names, its reason]
  const cases = [
    [without("VEKHIGH.DAT"), "VEKHIGH.DAT", "No such file or directory"],
    [without("FAKEVEKS.LST"), "FAKEVEKS.LST", "No such file or directory"],
    [{ ...fixture, "VEKHIGH.DAT": fixture["VEKHIGH.DAT"].subarray(0, 735) }, "VEKHIGH.DAT", "shorter than 736 bytes"],
    [{ ...fixture, "VEKDATES.DAT": new Uint8Array(0) }, "VEKDATES.DAT", "0 bytes, not 181032"],
    [{ ...fixture, "VEKDATES.DAT": readFileSync(join(root, "data/VEKDATES.DAT")) }, "VEKDATES.DAT",
     "its newest list is 20110624, VEKHIGH.DAT's is 20100301"],
  ];
  for (const [files, file, reason] of cases) {
    const message = `${file}: ${reason}`;
    await assert.rejects(open({ files }), (error) => {
      assert.ok(error instanceof DataError && error instanceof Error, message);
      assert.equal(Object.getPrototypeOf(error), DataError.prototype, message);
      assert.deepEqual([error.name, error.message, error.file, error.reason], ["DataError", message, file, reason]);
      assert.equal(String(error), `DataError: ${message}`);
      return true;
    }, message);
  }
  // A refused set leaves nothing behind: the same names open again.
  (await open({ files: fixture })).close();
});

// Uint8Arrays whose own length, size or subarray say what is not so.
class ShortBytes extends Uint8Array {
  get length() { return 3; }
}
class HugeBytes extends Uint8Array {
  get length() { return 1e9; }
  get byteLength() { return 1e9; }
}
class OtherBytes extends Uint8Array {
  get byteLength() { return 0; }
  subarray() { return new Uint8Array(300).fill(0x31); }
}

// text's UTF-8 bytes in a Kind of Uint8Array.
function bytesAs(Kind, text) {
  const bytes = typeof text === "string" ? new TextEncoder().encode(text) : text;
  const made = new Kind(bytes.byteLength);
  Uint8Array.prototype.set.call(made, bytes);
  return made;
}

test("a text is the bytes it holds, whatever its length says, and one of 3,000 characters overruns nothing", async () => {
  const data = await open();
  const bytes = (text) => new TextEncoder().encode(text);
  const long = "123-45-6789" + "x".repeat(2989);
  const checked = long.slice(0, 256);
  // An array whose first text is short when first read, and long after.
  const changing = () => {
    let reads = 0;
    const texts = ["", "001-08-1234"];
    Object.defineProperty(texts, 0, { get: () => (reads++ === 0 ? "078-05-1120" : long) });
    return texts;
  };
  // [what, the texts (or what makes them, for checkAll alone), texts answered alike]
  const cases = [
    ["a length of 3", [bytesAs(ShortBytes, "078-05-1120"), "001-08-1234"], ["078-05-1120", "001-08-1234"]],
    ["a length and size of 10**9", [bytesAs(HugeBytes, "001-08-1234"), "078-05-1120"], ["001-08-1234", "078-05-1120"]],
    ["a size of 0 and a subarray of its own", [bytesAs(OtherBytes, "078-05-1120"), "001-08-1234"],
     ["078-05-1120", "001-08-1234"]],
    ["a long one whose length is 3", [bytesAs(ShortBytes, long), "078-05-1120"], [checked, "078-05-1120"]],
    ["a view into a larger buffer", [new Uint8Array(bytes("12078-05-11203").buffer, 2, 11)], ["078-05-1120"]],
    ["a Buffer", [Buffer.from("001-08-1234 and more")], ["001-08-1234 and more"]],
    ["another realm's", [runInNewContext(`new Uint8Array(${JSON.stringify([...bytes("078-05-1120")])})`)],
     ["078-05-1120"]],
    ["a text read once", changing, ["078-05-1120", "001-08-1234"]],
    ["a string of 3,000 characters", [long, "078-05-1120", "001-08-1234"], [checked, "078-05-1120", "001-08-1234"]],
    ["bytes of 3,000", [bytes(long), "078-05-1120"], [checked, "078-05-1120"]],
    ["3,000 characters, not ASCII", ["\u00e9".repeat(3000), "078-05-1120"], ["\u00e9".repeat(128), "078-05-1120"]],
  ];
  for (const [what, texts, alike] of cases) {
    const want = alike.map((text) => data.check(text));
    const batch = typeof texts === "function" ? texts() : texts;
    assert.deepEqual(data.checkAll(batch), want, what);
    if (batch === texts) assert.deepEqual(texts.map((text) => data.check(text)), want, what);
  }
  assert.equal(data.check("078-05-1120").verdict, "not-valid");
  // Data given as such bytes opens as the bytes it holds.
  const fixture = filesOf(join(vectors, "fixture"));
  for (const Kind of [ShortBytes, HugeBytes, OtherBytes]) {
    const given = await open({ files: { ...fixture, "VEKHIGH.DAT": bytesAs(Kind, fixture["VEKHIGH.DAT"]) } });
    assert.equal(given.date, new TextDecoder().decode(fixture["VEKHIGH.DAT"].subarray(0, 8)), Kind.name);
    given.close();
  }
  data.close();
});

test("anything but text, and data that is not bytes, is a TypeError that says what it got", async () => {
  const data = await open();
  // [the value, what the message says it is]: things like strings or bytes
  // whose length says anything, too.
  const notTexts = [[undefined, "undefined"], [null, "null"], [123, "number"], [123456789n, "bigint"],
                    [{}, "Object"], [["001-08-1234"], "array"], [new Uint16Array(3), "Uint16Array"],
                    [new ArrayBuffer(9), "ArrayBuffer"], [Symbol("001-08-1234"), "symbol"],
                    [() => "001-08-1234", "function"], [new String("001-08-1234"), "String"],
                    [{ length: 11, toString: () => "001-08-1234" }, "Object"],
                    [Object.create(Uint8Array.prototype), "Uint8Array"],
                    [new Uint8ClampedArray(11), "Uint8ClampedArray"], [Object.create(null), "object"]];
  const wanted = "expected a string or Uint8Array";
  for (const [text, got] of notTexts) {
    assert.throws(() => data.check(text), { name: "TypeError", message: `check: ${wanted}, got ${got}` }, got);
    assert.throws(() => check(text), { name: "TypeError", message: `check: ${wanted}, got ${got}` }, got);
    assert.throws(() => data.checkAll(["001-08-1234", text]),
                  { name: "TypeError", message: `checkAll: ${wanted} at 1, got ${got}` }, got);
  }
  for (const [texts, got] of [[undefined, "undefined"], [null, "null"], [5, "number"], ["001-08-1234", "string"],
                              [{ length: 1, 0: "001-08-1234" }, "Object"]]) {
    assert.throws(() => data.checkAll(texts),
                  { name: "TypeError", message: `checkAll: expected an array or iterable of texts, got ${got}` }, got);
  }
  for (const [options, message] of [[null, "expected an object of options, got null"],
                                    ["columns", "expected an object of options, got string"],
                                    [{ columns: 1 }, "expected columns as a boolean, got number"]]) {
    assert.throws(() => data.checkAll(["001-08-1234"], options), { name: "TypeError", message: `checkAll: ${message}` });
  }
  const fixture = filesOf(join(vectors, "fixture"));
  for (const options of [null, "data", { files: null }, { files: "data" },
                         { files: { ...fixture, "VEKHIGH.DAT": "text" } },
                         { files: { ...fixture, "VEKHIGH.DAT": fixture["VEKHIGH.DAT"].buffer } },
                         { files: { ...fixture, "VEKHIGH.DAT": Object.create(Uint8Array.prototype) } },
                         { files: { "../VEKHIGH.DAT": fixture["VEKHIGH.DAT"] } },
                         { files: { "..": fixture["VEKHIGH.DAT"] } }]) {
    await assert.rejects(open(options), TypeError, JSON.stringify(options)?.slice(0, 60));
  }
  await assert.rejects(open({ files: { ...fixture, "VEKHIGH.DAT": "text" } }),
                       { name: "TypeError", message: "open: expected VEKHIGH.DAT as a Uint8Array, got string" });
  data.close();
  assert.throws(() => data.check("001-08-1234"), /closed/);
});

test("the module's check needs no open: its first call, in a fresh process, answers on the shipped data", () => {
  const code = 'import { check } from "vek"; console.log(JSON.stringify([check("001-08-1234"), check("987-65-4321")]));';
  const run = spawnSync(process.execPath, ["--input-type=module", "-e", code], { encoding: "utf8" });
  assert.equal(run.stderr, "");
  const [issued, misused] = JSON.parse(run.stdout);
  assert.deepEqual([issued.number, issued.today, issued.possible, issued.verdict, issued.place],
                   ["001-08-1234", "issued", true, "valid", "New Hampshire"]);
  assert.deepEqual([misused.today, misused.possible, misused.verdict, misused.reasons],
                   ["misused", false, "not-valid", ["area", "pocketbook"]]);
});

// A document's JavaScript example, run as a reader would save it: its first
// ```js block, written to the file its first line names, beside the installed
// package, and each `$ node FILE ...` of the block that shows its output,
// with what it printed in place of what the block shows. A section narrows
// the search to the part of the document under that heading.
function runExample(document, heading) {
  let text = readFileSync(document, "utf8");
  if (heading !== undefined) {
    const start = text.indexOf(`\n${heading}\n`);
    assert.ok(start >= 0, `${document} has ${heading}`);
    text = text.slice(start, text.indexOf("\n## ", start + 1));
  }
  const [, code] = /```js\n([\s\S]*?)```/.exec(text);
  const [, name] = /^\/\/ ([\w.-]+\.mjs):/.exec(code);
  const [, shown] = new RegExp("```\\n(\\$ node " + name.replace(".", "\\.") + "[\\s\\S]*?)```").exec(text);
  const scratch = mkdtempSync(join(tmpdir(), "vek-example-"));
  const example = join(process.cwd(), name);
  try {
    // Run in a scratch folder, with the empty folder an example may be given.
    writeFileSync(example, code);
    mkdirSync(join(scratch, "empty"));
    let printed = "";
    for (const [, command] of shown.matchAll(new RegExp(`^\\$ node ${name.replace(".", "\\.")}(.*)$`, "gm"))) {
      const args = command.trim() === "" ? [] : command.trim().split(" ");
      const run = spawnSync(process.execPath, [example, ...args], { cwd: scratch, encoding: "utf8" });
      printed += `$ node ${name}${command}\n${run.stdout}${run.stderr}`;
    }
    return { printed, shown };
  } finally {
    rmSync(example, { force: true });
    rmSync(scratch, { recursive: true, force: true });
  }
}

test("the package's README's example prints what the README shows", () => {
  const { printed, shown } = runExample(join(root, "js/README.md"));
  assert.equal(printed, shown);
});

test("the project README's short example prints what it shows", () => {
  const { printed, shown } = runExample(join(root, "README.md"), "## In JavaScript");
  assert.equal(printed, shown);
});

// What npm pack put in the tarball is what an install gets: the package's
// README and licence among them, as npm shows a package by them.
test("the tarball holds the package's README and licence", () => {
  const tarball = process.env.VEK_TARBALL;
  assert.ok(tarball, "VEK_TARBALL names the tarball");
  const listing = spawnSync("tar", ["-tzf", tarball], { encoding: "utf8" });
  assert.equal(listing.status, 0, listing.stderr);
  const files = listing.stdout.split("\n").filter((line) => line !== "").sort();
  for (const file of ["package/README.md", "package/LICENSE", "package/package.json",
                      "package/index.js", "package/index.d.ts", "package/engine.js"]) {
    assert.ok(files.includes(file), `${file} in ${files.join(" ")}`);
  }
  const installed = join(process.cwd(), "node_modules/vek");
  assert.equal(readFileSync(join(installed, "README.md"), "utf8"),
               readFileSync(join(root, "js/README.md"), "utf8"));
  assert.equal(readFileSync(join(installed, "LICENSE"), "utf8"),
               readFileSync(join(root, "LICENSE"), "utf8"));
});
