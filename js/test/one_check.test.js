// check's own way into the engine: a short ASCII string given in the call's
// numbers, the number made from a text's nine digits, and the fields of many
// keys found by the numbers the engine gives them, past the most it numbers
// too. Each answer is held to checkAll's on the same data, which takes the
// texts through memory and looks their fields up by their keys.

import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { check, open } from "vek";

const root = process.env.VEK_ROOT;
assert.ok(root, "VEK_ROOT names the source tree");

const filesOf = (dir) => Object.fromEntries(readdirSync(dir).map((name) => [name, readFileSync(join(dir, name))]));
const plain = (answer) => ({ ...answer });

// A text's answer from check, as a string and as its UTF-8 bytes, against
// checkAll's.
function sameAsCheckAll(data, texts, what) {
  const want = data.checkAll(texts).map(plain);
  const differ = [];
  for (const [k, text] of texts.entries()) {
    const one = data.check(text);
    if (!Object.isFrozen(one)) differ.push({ text, frozen: false });
    if (JSON.stringify(plain(one)) !== JSON.stringify(want[k])) differ.push({ text, got: plain(one), want: want[k] });
    const bytes = plain(data.check(new TextEncoder().encode(text)));
    // Bytes are never their own number's text: the number is made.
    if (JSON.stringify(bytes) !== JSON.stringify(want[k])) differ.push({ text, bytes, want: want[k] });
  }
  assert.deepEqual(differ.slice(0, 5), [], what);
}

test("check answers as checkAll: texts of each length about twelve, ASCII or not, with a NUL, each spelling", async () => {
  const data = await open();
  const texts = [];
  // Each length from 0 to 15 of numbers in each spelling, and past it.
  for (const whole of ["001-08-1234", "001081234", "001 08 1234", "001-08-12345678", "123456789012345"]) {
    for (let length = 0; length <= whole.length; length++) texts.push(whole.slice(0, length));
  }
  // A unit past ASCII, or a NUL, at each place of a number's eleven and of
  // its nine digits; the unit's low byte a digit's or a dash's.
  for (const whole of ["001-08-1234", "001081234", "078-05-1120", "987654320"]) {
    for (let at = 0; at <= whole.length; at++) {
      for (const unit of ["\u0131", "\u0660", "\u012d", "\u00e9", "\u0000", "\ud83d", "\u{1f600}"]) {
        texts.push(whole.slice(0, at) + unit + whole.slice(at));
        texts.push(whole.slice(0, at) + unit + whole.slice(at + 1));
      }
    }
  }
  // Twelve units whose last decides; eight whose digits are too few.
  texts.push("001-08-12340", "001-08-1234 ", " 001-08-1234", "001-08-1234-", "0010812340 1", "00108123",
             "1-2-3-4-5-6-", "078051120\t\t\t", "000-00-0000", "666123456", "900-70-1234", "900701234");
  sameAsCheckAll(data, texts, "the shipped data");
  // The module's check, on its own data, gives the same.
  const mine = texts.map((text) => JSON.stringify(plain(check(text))));
  assert.deepEqual(mine, data.checkAll(texts).map((answer) => JSON.stringify(plain(answer))));
  data.close();
});

test("check answers as checkAll on many data sets at once, past the most the engine numbers of a field", async () => {
  // A number in every area, each set's places at addresses of their own:
  // eight sets pass the 4,095 places the engine numbers, and the places met
  // past them are looked up by their keys.
  const texts = Array.from({ length: 999 }, (_, k) => `${String(k + 1).padStart(3, "0")}-01-0001`);
  const sets = [];
  for (let k = 0; k < 8; k++) sets.push(await open());
  // Data of other places and dates among them.
  sets.push(await open({ files: filesOf(join(root, "tests/vectors/fixture")) }));
  const elsewhere = new TextEncoder().encode("001:999:Elsewhere\n");
  sets.push(await open({ files: { ...filesOf(join(root, "data")), "VEKWHERE.LST": elsewhere } }));
  for (const [k, data] of sets.entries()) sameAsCheckAll(data, texts, `set ${k}`);
  // Once more, each set's fields now known, in another order.
  for (const [k, data] of [...sets.entries()].reverse()) sameAsCheckAll(data, texts.slice(0, 100), `set ${k} again`);
  assert.equal(sets.at(-1).check("001-01-0001").place, "Elsewhere");
  assert.equal(sets[0].check("001-01-0001").place, "New Hampshire");
  for (const data of sets) data.close();
});
