// The page in headless Chromium, against the built programs on the same
// data: its answers are vek's, its download is vekscan's, its tones are the
// alert's, it asks no network for anything, and it passes an axe scan.
//
//   PAGE (build/web/index.html), VEK and VEKSCAN (build/default/...) and
//   CHROMIUM (chromium on PATH) may name others.

import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { createServer } from "node:http";
import { mkdtempSync, readFileSync, writeFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { chromium } from "playwright-core";

const root = resolve(import.meta.dirname, "../..");
const pagePath = process.env.PAGE || join(root, "build/web/index.html");
const vek = process.env.VEK || join(root, "build/default/vek");
const vekscan = process.env.VEKSCAN || join(root, "build/default/vekscan");
const dataDir = join(root, "data");
const chromiumPath = process.env.CHROMIUM ||
  execFileSync("sh", ["-c", "command -v chromium || command -v chromium-browser"]).toString().trim();

let browser;
let scratch;

before(async () => {
  scratch = mkdtempSync(join(tmpdir(), "vek-page-"));
  browser = await chromium.launch({
    executablePath: chromiumPath,
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync"],
  });
});

after(async () => {
  await browser?.close();
  rmSync(scratch, { recursive: true, force: true });
});

// A fresh page, with every request it makes kept.
async function openPage(url = pathToFileURL(pagePath).href, options = {}) {
  const context = await browser.newContext({ acceptDownloads: true, ...options });
  const page = await context.newPage();
  const requests = [];
  page.on("request", (request) => requests.push(request.url()));
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  await page.goto(url);
  await page.getByText("The data is the Social Security Administration").waitFor();
  return { context, page, requests, errors };
}

function runVek(number) {
  const run = spawnSync(vek, [number], { cwd: dataDir, encoding: "latin1" });
  return { out: run.stdout, err: run.stderr, status: run.status };
}

async function check(page, number) {
  await page.locator("#why").evaluate((why) => { why.textContent = ""; });
  await page.getByLabel("Social Security Number").fill(number);
  await page.getByRole("button", { name: "Check", exact: true }).click();
  await page.waitForFunction(() => document.getElementById("why").textContent !== "");
  return {
    printed: await page.locator("#printed").textContent(),
    why: await page.locator("#why").textContent(),
    alert: await page.locator("#alert").isVisible(),
    status: await page.getByRole("status").first().textContent(),
  };
}

test("one number: the page shows exactly what vek prints, and why", async () => {
  const { context, page, errors } = await openPage();
  const cases = [
    ["001-08-1234", "could have been issued"],
    ["545-82-1234", "could have been issued"],
    ["700 01 0001", "could have been issued"],
    ["123-45-6789", "had not yet been issued"],
    ["000-12-3456", "area"],
    ["729-12-3456", "area"],
    ["124-00-4567", "group"],
    ["123-45-0000", "serial"],
    ["000-00-0000", "serial"],
    ["078-05-1120", "pocketbook"],
    ["457-55-5462", "pocketbook"],
    ["987-65-4320", "pocketbook"],
    ["12345", "Nine digits are needed"],
    ["123-45-67890", "Nine digits are needed"],
    ["", "Nine digits are needed"],
  ];
  for (const [number, why] of cases) {
    const want = runVek(number);
    const got = await check(page, number);
    assert.equal(got.printed, want.out, number);
    assert.ok(got.status.includes(want.out.trim().split("\n")[0] ?? ""), number);
    assert.ok(got.why.includes(why), `${number}: ${got.why}`);
    assert.equal(got.alert, want.out.includes("ALERT"), number);
    if (want.status === 1) assert.equal(want.err, "Usage: VEK 123-45-6789\n");
  }
  assert.deepEqual(errors, []);
  await context.close();
});

test("Enter checks, and the page is used by keyboard alone", async () => {
  const { context, page } = await openPage();
  // The number's field is the first thing Tab reaches.
  await page.keyboard.press("Tab");
  assert.equal(await page.evaluate(() => document.activeElement.id), "number");
  await page.keyboard.type("001-08-1234");
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => document.getElementById("why").textContent !== "");
  assert.equal(await page.locator("#printed").textContent(), runVek("001-08-1234").out);
  await context.close();
});

// Records every call the alert makes of the Web Audio API.
function recordAudio() {
  window.audioCalls = [];
  const note = (what) => window.audioCalls.push(what);
  class FakeParam {
    constructor(name) { this.name = name; this.value = 0; }
    setValueAtTime(value, time) { note(`${this.name}.setValueAtTime(${value}, ${time})`); }
  }
  class FakeNode {
    connect() { note("connect"); }
  }
  class FakeOscillator extends FakeNode {
    constructor() { super(); this.frequency = new FakeParam("frequency"); }
    start(time) { note(`start(${time})`); }
    stop(time) { note(`stop(${time})`); }
  }
  class FakeGain extends FakeNode { constructor() { super(); this.gain = new FakeParam("gain"); } }
  window.AudioContext = class {
    constructor() { note("AudioContext"); this.currentTime = 3; this.destination = {}; }
    createOscillator() { note("createOscillator"); return new FakeOscillator(); }
    createGain() { return new FakeGain(); }
    close() {}
  };
}

test("a pocketbook number sounds 750 Hz, then 500 Hz, a quarter of a second each", async () => {
  const context = await browser.newContext();
  await context.addInitScript(recordAudio);
  const page = await context.newPage();
  await page.goto(pathToFileURL(pagePath).href);
  await page.getByText("The data is the Social Security Administration").waitFor();
  await check(page, "123-45-6789");
  assert.deepEqual(await page.evaluate(() => window.audioCalls), []);
  const got = await check(page, "078-05-1120");
  assert.ok(got.alert);
  assert.deepEqual(await page.evaluate(() => window.audioCalls), [
    "AudioContext", "createOscillator", "frequency.setValueAtTime(750, 3)",
    "frequency.setValueAtTime(500, 3.25)", "connect", "connect", "start(3)", "stop(3.5)",
  ]);
  await context.close();
});

// 10,000 numbers in mixed spellings, some not valid, some malformed.
function numbers(count) {
  const forms = [(a, g, s) => `${a}-${g}-${s}`, (a, g, s) => `${a}${g}${s}`,
                 (a, g, s) => `${a} ${g} ${s}`, (a, g, s) => ` ${a}/${g}/${s}`];
  const lines = [];
  // A fixed linear congruential generator: the same list on every run.
  let state = 1;
  const next = (n) => { state = (state * 1103515245 + 12345) % 2147483648; return state % n; };
  for (let k = 0; k < count; k++) {
    const pad = (n, w) => String(n).padStart(w, "0");
    lines.push(k % 97 === 0 ? "not a number"
      : forms[k % 4](pad(next(800), 3), pad(next(100), 2), pad(next(10000), 4)));
  }
  return lines.join("\n") + "\n";
}

async function downloadFor(page, file, column = "") {
  await page.getByLabel("Numbers file").setInputFiles(file);
  await page.getByLabel("CSV column").fill(column);
  await page.getByRole("button", { name: "Check all" }).click();
  await page.locator("#results").waitFor({ state: "visible", timeout: 60000 });
  const [download] = await Promise.all([
    page.waitForEvent("download"),
    page.getByRole("button", { name: "Download results" }).click(),
  ]);
  const saved = join(scratch, "downloaded.csv");
  await download.saveAs(saved);
  return readFileSync(saved);
}

test("the download of 10,000 lines is what vekscan -f csv writes", async () => {
  const { context, page } = await openPage();
  const file = join(scratch, "numbers.txt");
  writeFileSync(file, numbers(10000));
  const want = spawnSync(vekscan, ["-f", "csv", file], { cwd: dataDir }).stdout;
  const got = await downloadFor(page, file);
  assert.ok(got.equals(want), "the page's CSV differs from vekscan's");
  const status = await page.locator("#scan-status").textContent();
  assert.match(status, /^Checked 10,000 records: /);

  const csv = join(scratch, "numbers.csv");
  writeFileSync(csv, "name,ssn\r\n" + numbers(500).split("\n").filter(Boolean)
    .map((n, k) => `"person ${k}","${n}"`).join("\r\n") + "\r\n");
  const wantCsv = spawnSync(vekscan, ["-f", "csv", "-c", "ssn", csv], { cwd: dataDir }).stdout;
  assert.ok((await downloadFor(page, csv, "ssn")).equals(wantCsv), "-c ssn differs");
  await context.close();
});

test("the page asks for nothing but its own file, from disk and from a server", async () => {
  const local = await openPage();
  await check(local.page, "078-05-1120");
  const url = pathToFileURL(pagePath).href;
  assert.deepEqual(local.requests.filter((r) => r !== url && !r.startsWith("blob:")), []);
  assert.equal(await local.page.evaluate(() => document.cookie), "");
  await local.context.close();

  const server = createServer((request, response) => {
    response.writeHead(200, { "content-type": "text/html" });
    response.end(readFileSync(pagePath));
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  const served = `http://127.0.0.1:${server.address().port}/index.html`;
  const remote = await openPage(served);
  await check(remote.page, "001-08-1234");
  await remote.page.getByLabel("Numbers", { exact: true }).fill("001-08-1234\n12345\n");
  await remote.page.getByRole("button", { name: "Check all" }).click();
  await remote.page.locator("#results").waitFor({ state: "visible" });
  assert.deepEqual(remote.requests.filter((r) => r !== served && !r.startsWith("blob:")), []);
  assert.equal(await remote.page.evaluate(() => document.cookie), "");
  assert.equal(await remote.page.evaluate(() => localStorage.length + sessionStorage.length), 0);
  // The policy itself forbids connections.
  const policy = await remote.page.locator("meta[http-equiv=Content-Security-Policy]").getAttribute("content");
  assert.match(policy, /connect-src 'none'/);
  await remote.context.close();
  server.close();
});

test("the page passes an axe scan, and fits a phone's width", async () => {
  const axe = readFileSync(join(import.meta.dirname, "node_modules/axe-core/axe.min.js"), "utf8");
  // The scan's own script is let in past the page's policy.
  const { context, page } = await openPage(undefined, { bypassCSP: true, viewport: { width: 360, height: 740 } });
  await check(page, "078-05-1120");
  await page.getByLabel("Numbers", { exact: true }).fill("001-08-1234\n12345\n");
  await page.getByRole("button", { name: "Check all" }).click();
  await page.locator("#results").waitFor({ state: "visible" });
  await page.evaluate(axe);
  const violations = await page.evaluate(async () => (await window.axe.run()).violations
    .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`));
  assert.deepEqual(violations, []);
  assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= 360),
            "the page is wider than a phone");
  await context.close();
});
