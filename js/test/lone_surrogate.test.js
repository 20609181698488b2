// A lone surrogate, which UTF-8 cannot hold, is written as U+FFFD, as
// TextEncoder writes it: the texts of inputs.txt that hold U+FFFD answer as
// their rows with each U+FFFD a lone surrogate instead. The Python package's
// tests hold it to the same rows.

import { test } from "node:test";
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { open } from "vek";

const vectors = join(process.env.VEK_ROOT, "tests/vectors");
const filesOf = (dir) => Object.fromEntries(readdirSync(dir).map((name) => [name, readFileSync(join(dir, name))]));

test("a lone surrogate answers as the vectors' rows of its U+FFFD", async () => {
  const lines = readFileSync(join(vectors, "inputs.txt"), "utf8").split("\n").slice(0, -1);
  const at = lines.flatMap((text, k) => (text.includes("\ufffd") ? [k] : []));
  assert.ok(at.length >= 2);
  for (const [name, files] of [["shipped.tsv", undefined], ["fixture.tsv", filesOf(join(vectors, "fixture"))],
                               ["undated.tsv", filesOf(join(vectors, "undated"))]]) {
    const rows = readFileSync(join(vectors, name), "utf8").split("\n").slice(1, -1).map((row) => row.split("\t"));
    const data = await open(files && { files });
    for (const lone of ["\ud800", "\udbff", "\udc00", "\udfff"]) {
      const texts = at.map((k) => lines[k].replaceAll("\ufffd", lone));
      // Each field after line and input, as the row writes it.
      const want = at.map((k) => rows[k].slice(2));
      const shown = (a) => [a.number, a.verdict, a.reasons.join(","), a.area, a.group, a.serial, a.place,
                            a.years, a.today, a.possible ? "yes" : "no", a.issued_after, a.issued_by]
        .map((f) => f ?? "");
      assert.deepEqual(data.checkAll(texts).map(shown), want, `${name}, ${JSON.stringify(lone)}`);
      assert.deepEqual(texts.map((text) => shown(data.check(text))), want, `${name}, check`);
    }
    data.close();
  }
});
