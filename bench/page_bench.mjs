// How long the page takes to check a file of numbers, in headless Chromium:
// from the click on "Check all" to the results shown, timed by the page's own
// clock, the median of RUNS (3 by default) runs, each on a fresh page.
//
//   node bench/page_bench.mjs FILE       (prints the seconds)
//
// PAGE names another build of the page; CHROMIUM another browser.

import { execFileSync } from "node:child_process";
import { resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { createRequire } from "node:module";

const root = resolve(import.meta.dirname, "..");
const require = createRequire(resolve(root, "tests/web/package.json"));
const { chromium } = require("playwright-core");

const file = process.argv[2];
const runs = Number(process.env.RUNS || 3);
const pagePath = process.env.PAGE || resolve(root, "build/web/index.html");
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || execFileSync("sh", ["-c", "command -v chromium"]).toString().trim(),
  args: ["--disable-gpu", "--disable-background-networking", "--disable-component-update"],
});
const times = [];
for (let k = 0; k < runs; k++) {
  const page = await browser.newPage();
  await page.goto(pathToFileURL(pagePath).href);
  await page.getByText("The data is the Social Security Administration").waitFor();
  await page.getByLabel("Numbers file").setInputFiles(file);
  times.push(await page.evaluate(() => new Promise((done) => {
    const results = document.getElementById("results");
    const start = performance.now();
    new MutationObserver((_, observer) => {
      if (results.hidden) return;
      observer.disconnect();
      done((performance.now() - start) / 1000);
    }).observe(results, { attributes: true });
    document.getElementById("check-all").click();
  })));
  await page.close();
}
await browser.close();
times.sort((a, b) => a - b);
console.log(times[Math.floor(times.length / 2)].toFixed(3));
