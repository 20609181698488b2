// The unions of the installed index.d.ts, which the build writes from the
// engine's names: Verdict and Today are the engine's names, in its order;
// Reason is the engine's reasons that the package's answers give, over the
// conformance inputs on each data set.

import { test } from "node:test";
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { open } from "vek";

const vectors = join(process.env.VEK_ROOT, "tests/vectors");
const installed = new URL(".", import.meta.resolve("vek"));

// Each union type of the declarations by its name: its members, each a
// string literal.
function unionsOf(text) {
  const unions = {};
  for (const [, name, body] of text.matchAll(/^export type (\w+) =([^;]*);/gm)) {
    unions[name] = body.split("|").map((member) => {
      const literal = member.trim();
      assert.match(literal, /^"[^"\\]+"$/, `${name} has ${JSON.stringify(literal)}`);
      return JSON.parse(literal);
    });
  }
  return unions;
}

async function engineNames() {
  const { default: createEngine } = await import(new URL("engine.js", installed));
  const e = await createEngine();
  return JSON.parse(e.UTF8ToString(e._web_names()));
}

function filesOf(dir) {
  return Object.fromEntries(readdirSync(dir).map((name) => [name, readFileSync(join(dir, name))]));
}

test("index.d.ts's unions are the names the engine gives", async () => {
  const unions = unionsOf(readFileSync(new URL("index.d.ts", installed), "utf8"));
  const names = await engineNames();
  assert.deepEqual(unions.Verdict, names.verdicts);
  assert.deepEqual(unions.Today, names.today);

  const inputs = readFileSync(join(vectors, "inputs.txt"), "utf8").split("\n").slice(0, -1);
  const given = new Set();
  for (const files of [undefined, filesOf(join(vectors, "fixture")), filesOf(join(vectors, "undated"))]) {
    const data = await open(files === undefined ? {} : { files });
    for (const answer of data.checkAll(inputs)) for (const reason of answer.reasons) given.add(reason);
    data.close();
  }
  assert.deepEqual(unions.Reason, names.reasons.filter((name) => given.has(name)));
});
