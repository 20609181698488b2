// How long the npm package takes over a file's lines, in Node.
//
//   node bench/js_bench.mjs FILE [objects|columns]    (prints the seconds)
//   node bench/js_bench.mjs FILE check PEER           (prints two times a call, in ns)
//
// objects (the default) times checkAll's plain objects, columns its
// { columns: true }: the median of RUNS (5 by default) runs, each a fresh
// process that reads the file and opens the shipped data first, then times
// checkAll alone.
//
// check times check, one call a line, against the isValid of ssn-validator
// installed under the folder PEER (a yardstick only, never a dependency of
// the package): ROUNDS rounds (7 by default) in one process, the two
// alternating, each over every line; the best round of each, per call.
// PACKAGE names another build of the package (build/web/js by default).

import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { resolve } from "node:path";
import { pathToFileURL } from "node:url";

const [file, form = "objects", child] = process.argv.slice(2);
const packageDir = process.env.PACKAGE || resolve(import.meta.dirname, "../build/web/js");
if (form !== "objects" && form !== "columns" && form !== "check") throw new Error(`js_bench: no form ${form}`);
const readLines = () => {
  const lines = readFileSync(file, "utf8").split("\n");
  if (lines.at(-1) === "") lines.pop();
  return lines;
};

if (form === "check") {
  if (child === undefined) throw new Error("js_bench: check needs the folder ssn-validator is installed under");
  const { check } = await import(pathToFileURL(resolve(packageDir, "index.js")).href);
  const { isValid } = createRequire(resolve(child, "package.json"))("ssn-validator");
  const lines = readLines();
  // Each answer looked at, so that no call is left out.
  const ours = () => {
    let valid = 0;
    for (let k = 0; k < lines.length; k++) if (check(lines[k]).verdict === "valid") valid++;
    return valid;
  };
  const peer = () => {
    let valid = 0;
    for (let k = 0; k < lines.length; k++) if (isValid(lines[k])) valid++;
    return valid;
  };
  const timed = (run) => {
    const start = process.hrtime.bigint();
    if (run() < 0) throw new Error("unreachable");
    return Number(process.hrtime.bigint() - start) / lines.length;
  };
  let best = [Infinity, Infinity];
  for (let round = 0; round < Number(process.env.ROUNDS || 7); round++) {
    best = [Math.min(best[0], timed(ours)), Math.min(best[1], timed(peer))];
  }
  console.log(best.map((ns) => ns.toFixed(1)).join(" "));
} else if (child === "--one") {
  const { open } = await import(pathToFileURL(resolve(packageDir, "index.js")).href);
  const lines = readLines();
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
