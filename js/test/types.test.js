// The installed index.d.ts, which the build writes from the engine's
// names: Verdict and Today are the engine's names, in its order; Reason is
// the engine's reasons that the package's answers give, over the
// conformance inputs on each data set. And Answer's fields are an answer's.

import { test } from "node:test";
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { check, open } from "vek";

const vectors = join(process.env.VEK_ROOT, "tests/vectors");
const installed = new URL(".", import.meta.resolve("vek"));

// Each union type of the declarations by its name: its members, each a
// string literal.
function unionsOf(text) {
  const unions = {};
  for (const [, name, body] of text.matchAll(/^export type (\w+) =(\s*"[^;]*);/gm)) {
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

test("index.d.ts's Answer declares an answer's fields, in their order, and possible a boolean", () => {
  const text = readFileSync(new URL("index.d.ts", installed), "utf8");
  const [, body] = /^export interface Answer \{\n([\s\S]*?)^\}/m.exec(text);
  const fields = [...body.matchAll(/^ {2}readonly (\w+): ([^;]+);/gm)].map(([, name, type]) => [name, type]);
  for (const answer of [check("001-08-1234"), check("12")]) {
    assert.deepEqual(fields.map(([name]) => name), Object.keys(answer));
  }
  assert.deepEqual(fields.find(([name]) => name === "possible"), ["possible", "boolean"]);
});
