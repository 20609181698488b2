// check writes its text and reads its answer through views of the engine's
// memory that it keeps between calls: once that memory has grown (which
// detaches them), its answers are still those it gave before.

import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { check, open } from "vek";

const root = process.env.VEK_ROOT;
assert.ok(root, "VEK_ROOT names the source tree");
const inputs = readFileSync(join(root, "tests/vectors/inputs.txt"), "utf8").split("\n").slice(0, -1)
  .map((line) => line.replace(/\r$/, ""));
const bytes = (text) => new TextEncoder().encode(text);

test("check answers as before once the engine's memory has grown under it", async () => {
  const shipped = await open();
  const before = inputs.map((text) => JSON.stringify(check(text)));
  assert.deepEqual(inputs.map((text) => JSON.stringify(shipped.check(bytes(text)))), before);
  // Data of its own whose pocketbook list, 3,000,000 numbers (36 MB), the
  // engine's memory grows to hold.
  const files = Object.fromEntries(readdirSync(join(root, "data")).filter((name) => name.endsWith(".DAT") ||
    name.endsWith(".LST")).map((name) => [name, readFileSync(join(root, "data", name))]));
  const count = 3000000;
  const list = new Uint8Array(12 * count);
  for (let k = 0, at = 0; k < count; k++, at += 12) {
    for (let d = 8, n = 100000000 + 7 * k; d >= 0; d--, n = Math.floor(n / 10)) list[at + d] = 48 + (n % 10);
    list.set(bytes(" x\n"), at + 9);
  }
  files["FAKEVEKS.LST"] = list;
  const large = await open({ files });
  assert.deepEqual(large.check("100-10-0002").reasons, ["pocketbook"]);
  for (const [what, answers] of [
    ["the module's check", inputs.map((text) => JSON.stringify(check(text)))],
    ["check of bytes", inputs.map((text) => JSON.stringify(shipped.check(bytes(text))))],
  ]) {
    assert.deepEqual(answers, before, what);
  }
  large.close();
  shipped.close();
});
