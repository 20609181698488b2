// How long the npm package's checkAll takes over a file's lines, in Node:
// the median of RUNS (5 by default) runs, each a fresh process that reads
// the file and opens the shipped data first, then times checkAll alone.
//
//   node bench/js_bench.mjs FILE [objects|columns]    (prints the seconds)
//
// objects (the default) times checkAll's plain objects, columns its
// { columns: true }. PACKAGE names another build of the package
// (build/web/js by default).

import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { pathToFileURL } from "node:url";

const [file, form = "objects", child] = process.argv.slice(2);
const packageDir = process.env.PACKAGE || resolve(import.meta.dirname, "../build/web/js");
if (form !== "objects" && form !== "columns") throw new Error(`js_bench: no form ${form}`);

if (child === "--one") {
  const { open } = await import(pathToFileURL(resolve(packageDir, "index.js")).href);
  const lines = readFileSync(file, "utf8").split("\n");
  if (lines.at(-1) === "") lines.pop();
  const data = await open();
  const start = performance.now();
  const answers = data.checkAll(lines, { columns: form === "columns" });
  const seconds = (performance.now() - start) / 1000;
  if ((form === "columns" ? answers.codes.today.length : answers.length) !== lines.length) {
    throw new Error("checkAll lost answers");
  }
  console.log(seconds);
} else {
  const runs = Number(process.env.RUNS || 5);
  const times = [];
  for (let k = 0; k < runs; k++) {
    times.push(Number(execFileSync(process.execPath, [import.meta.filename, file, form, "--one"]).toString()));
  }
  times.sort((a, b) => a - b);
  console.log(times[Math.floor(times.length / 2)].toFixed(3));
}
