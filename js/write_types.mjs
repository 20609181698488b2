// Writes the package's index.d.ts from index.d.ts.in: its unions of the
// verdicts, reasons and today are the names the built engine gives, in its
// order, so the declarations keep no list of their own.
//
//   node write_types.mjs TEMPLATE ENGINE OUTPUT

import { readFileSync, renameSync, writeFileSync } from "node:fs";
import { resolve } from "node:path";
import { pathToFileURL } from "node:url";

const [template, enginePath, output] = process.argv.slice(2);
if (output === undefined) {
  console.error("usage: node write_types.mjs TEMPLATE ENGINE OUTPUT");
  process.exit(2);
}

const { default: createEngine } = await import(pathToFileURL(resolve(enginePath)).href);
const e = await createEngine();
const names = JSON.parse(e.UTF8ToString(e._web_names()));

// A union of the names, as TypeScript writes one, broken before a "|" to
// keep the lines within 100 columns.
function union(first, list) {
  if (!Array.isArray(list) || list.length === 0) throw new Error("the engine gives no names");
  const lines = [first];
  list.forEach((name, k) => {
    const part = (k === 0 ? "" : " | ") + JSON.stringify(name);
    if (k > 0 && lines.at(-1).length + part.length + 1 > 100) lines.push("  |" + part.slice(2));
    else lines[lines.length - 1] += part;
  });
  return lines.join("\n");
}

// The package checks texts, never CSV records: its answers' reasons are
// libvek's, the engine's first ones, without the reasons of records (the
// package's tests hold Reason to the reasons its answers give).
if (!Number.isInteger(names.libvek_reasons)) throw new Error("the engine gives no libvek_reasons");
const reasons = names.reasons.slice(0, names.libvek_reasons);

let text = readFileSync(template, "utf8");
for (const [placeholder, list] of [["VERDICTS", names.verdicts], ["REASONS", reasons],
                                   ["TODAY", names.today]]) {
  const pattern = new RegExp(`^(.*)@${placeholder}@`, "m");
  if (!pattern.test(text)) throw new Error(`${template} has no @${placeholder}@`);
  text = text.replace(pattern, (_, before) => union(before, list));
}
if (/@[A-Z]+@/.test(text)) throw new Error(`${template} has a placeholder not filled`);
// Put in place whole, so that a failed run leaves no half-written file.
writeFileSync(`${output}.part`, text);
renameSync(`${output}.part`, output);
