// How long the npm package's checkAll takes over a file's lines, in Node:
// the median of RUNS (5 by default) runs, each a fresh process that reads
// the file and opens the shipped data first, then times checkAll alone.
//
//   node bench/js_bench.mjs FILE       (prints the seconds)
//
// PACKAGE names another build of the package (build/web/js by default).
// With READ=1 the time is of checkAll and then reading every field of every
// answer once, since checkAll's answers look their texts up when read.

import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { pathToFileURL } from "node:url";

const [file, child] = process.argv.slice(2);
const packageDir = process.env.PACKAGE || resolve(import.meta.dirname, "../build/web/js");

if (child === "--one") {
  const { open } = await import(pathToFileURL(resolve(packageDir, "index.js")).href);
  const lines = readFileSync(file, "utf8").split("\n");
  if (lines.at(-1) === "") lines.pop();
  const data = await open();
  const start = performance.now();
  const answers = data.checkAll(lines);
  let fields = 0;
  if (process.env.READ === "1") {
    const names = ["verdict", "reasons", "area", "group", "serial", "number", "place", "years", "today",
                   "issued_after", "issued_by"];
    for (const answer of answers) for (const name of names) if (answer[name] !== null) fields++;
  }
  const seconds = (performance.now() - start) / 1000;
  if (answers.length !== lines.length) throw new Error("checkAll lost answers");
  if (process.env.READ === "1" && fields === 0) throw new Error("no field read");
  console.log(seconds);
} else {
  const runs = Number(process.env.RUNS || 5);
  const times = [];
  for (let k = 0; k < runs; k++) {
    times.push(Number(execFileSync(process.execPath, [import.meta.filename, file, "--one"]).toString()));
  }
  times.sort((a, b) => a - b);
  console.log(times[Math.floor(times.length / 2)].toFixed(3));
}
