// find and redact, as installed from the tarball, held to the finding
// vectors of tests/vectors/find (every candidate of each text, on the
// shipped data, with byte offsets) and their redacted copies; offsets in
// UTF-16 units of a string and in bytes of a Uint8Array.

import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { check, find, redact } from "vek";

const finds = join(process.env.VEK_ROOT, "tests/vectors/find");
const names = readdirSync(finds).filter((name) => name.endsWith(".txt")).map((name) => name.slice(0, -4)).sort();
const encoder = new TextEncoder();
const decoder = new TextDecoder();

// The rows' line: LF, CR LF and a CR alone end one.
function lineAt(bytes, offset) {
  let line = 1;
  for (let k = 0; k < offset; k++) {
    if (bytes[k] === 10 || (bytes[k] === 13 && bytes[k + 1] !== 10)) line++;
  }
  return line;
}

function rows(bytes, found, byteOffset) {
  const out = ["line\toffset\ttext\tnumber\ttoday\tverdict\treasons\tscore\twords"];
  for (const f of found) {
    const at = byteOffset(f.offset);
    out.push([lineAt(bytes, at), at, f.text, f.number, f.answer.today, f.answer.verdict,
              f.answer.reasons.join(","), f.score, f.words.join(",")].join("\t"));
  }
  return out.join("\n") + "\n";
}

test("find gives each text's finds, in bytes and in a string's units", () => {
  assert.ok(names.length >= 6, `${names.length} texts`);
  for (const name of names) {
    const bytes = readFileSync(join(finds, `${name}.txt`));
    const want = readFileSync(join(finds, `${name}.tsv`), "utf8");
    assert.equal(rows(bytes, find(new Uint8Array(bytes), { every: true }), (at) => at), want, name);
    const text = decoder.decode(bytes);
    const found = find(text, { every: true });
    assert.equal(rows(bytes, found, (at) => encoder.encode(text.slice(0, at)).length), want, name);
    for (const f of found) {
      assert.equal(text.slice(f.offset, f.offset + f.text.length), f.text, name);
      assert.deepEqual(f.answer, check(f.number), name);
      assert.ok(Object.isFrozen(f) && Object.isFrozen(f.words), name);
    }
  }
});

test("redact gives each text's redacted copies, and find by default what they hide", () => {
  for (const name of names) {
    const bytes = new Uint8Array(readFileSync(join(finds, `${name}.txt`)));
    for (const [kind, options] of [["", {}], [".all", { all: true }]]) {
      const want = new Uint8Array(readFileSync(join(finds, "redacted", `${name}${kind}.txt`)));
      assert.deepEqual(redact(bytes, options), want, name + kind);
      assert.equal(redact(decoder.decode(bytes), options), decoder.decode(want), name + kind);
      if (kind === "") continue;
      const every = find(bytes, { every: true });
      const hidden = every.filter((f) => want[f.offset] !== bytes[f.offset]);
      assert.deepEqual(find(bytes), hidden, name);
      assert.deepEqual(every.filter((f) => f.taken), hidden, name);
    }
  }
});

test("a string's offsets are its UTF-16 units, its other units kept as they are", () => {
  // [text, offsets, redacted]
  const cases = [
    ["\u00e9 001-01-0002", [2], "\u00e9 ***-**-0002"],
    ["\u{1f600} 001-01-0002 \u20ac 001010002", [3, 17], "\u{1f600} ***-**-0002 \u20ac *****0002"],
    ["\ud800 001-01-0002", [2], "\ud800 ***-**-0002"],             // a lone surrogate: U+FFFD's three bytes
    ["\udc00\ud83d\ude00 001 01 0002 x", [4], "\udc00\ud83d\ude00 *** ** 0002 x"],
    ["no number", [], "no number"],
    ["", [], ""],
  ];
  for (const [text, offsets, redacted] of cases) {
    assert.deepEqual(find(text).map((f) => f.offset), offsets, JSON.stringify(text));
    assert.equal(redact(text), redacted, JSON.stringify(text));
  }
});

test("many finds, and a NUL among them", () => {
  const text = "SSN 001-01-0002\0 ".repeat(1000);
  assert.deepEqual(find(text).map((f) => f.offset), Array.from({ length: 1000 }, (_, k) => 4 + 17 * k));
  assert.equal(redact(text), "SSN ***-**-0002\0 ".repeat(1000));
});

test("a Uint8Array is read, never written; a view from its own offset", () => {
  const whole = encoder.encode("xx SSN 001-01-0002");
  const view = whole.subarray(3);
  const copy = redact(view);
  assert.equal(decoder.decode(copy), "SSN ***-**-0002");
  assert.equal(decoder.decode(whole), "xx SSN 001-01-0002");
  assert.deepEqual(find(view).map((f) => f.offset), [4]);
});

test("find and redact refuse what is no text, and options of the wrong kind", () => {
  for (const wrong of [null, undefined, 123456789, ["001-01-0002"], new Uint16Array(4), { length: 1 }]) {
    assert.throws(() => find(wrong), TypeError);
    assert.throws(() => redact(wrong), TypeError);
  }
  assert.throws(() => find("x", null), TypeError);
  assert.throws(() => find("x", { every: 1 }), TypeError);
  assert.throws(() => redact("x", { all: "yes" }), TypeError);
});
