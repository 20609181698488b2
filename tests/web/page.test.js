// The page in headless Chromium, against the built programs on the same
// data: its answers are vek's, what it says of a number today and of a birth
// date is vekscan's, its download, counts and rows are vekscan's, its tones
// are the alert's, it asks no network for anything, it passes an axe scan,
// and at a desktop's width and a phone's nothing is out of sight.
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
    // Scroll bars as a user sees them, so that a box that scrolls shows its bar.
    ignoreDefaultArgs: ["--hide-scrollbars"],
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

async function check(page, number, born = "") {
  await page.locator("#answer").evaluate((answer) => {
    for (const p of answer.querySelectorAll("p")) p.textContent = "";
  });
  await page.getByLabel("Social Security Number").fill(number);
  await page.getByLabel("Birth date (optional)", { exact: true }).fill(born);
  await page.getByRole("button", { name: "Check", exact: true }).click();
  await page.waitForFunction(() => document.getElementById("why").textContent !== "");
  return {
    lead: await page.locator("#lead").textContent(),
    printed: await page.locator("#printed").textContent(),
    why: await page.locator("#why").textContent(),
    alert: await page.locator("#alert").isVisible(),
    today: await page.locator("#today").textContent(),
    birth: await page.locator("#birth-test").textContent(),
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
    // vek reads its first 32 bytes: the number past them is not read, and not trimmed to.
    [" ".repeat(40) + "001-08-1234", "Nine digits are needed"],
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

// A CSV field, quoted.
const field = (text) => `"${text.replaceAll('"', '""')}"`;

// vekscan -f jsonl -c 1 --born 2 on these numbers and birth dates: its rows.
function vekscanRows(cases) {
  const file = join(scratch, "dating.csv");
  writeFileSync(file, cases.map(([number, born]) => `${field(number)},${field(born)}\r\n`).join(""));
  const run = spawnSync(vekscan, ["-f", "jsonl", "-c", "1", "--born", "2", "--no-header", file],
                        { cwd: dataDir, encoding: "utf8" });
  return run.stdout.trim().split("\n").map((line) => JSON.parse(line));
}

// A month as the page writes it, from vekscan's YYYY-MM-DD.
const monthOf = (date) => new Date(`${date}T12:00:00Z`)
  .toLocaleString("en-US", { month: "long", year: "numeric", timeZone: "UTC" });

// Words that only the line under the lead for that value of today has.
const kTodaySays = {
  impossible: "SSA never assigns area 000 or 666",
  itin: "Individual Taxpayer Identification Numbers",
  misused: "pocketbook or advertising number",
  issued: "SSA's lists show its group issued by June 2011",
  assignable: "it can only have been assigned at random since then",
  unknown: "cannot tell",
};

test("one number: what it can be today, when its group was issued, and the birth-date test are vekscan's", async () => {
  // [number, birth date, the birth-date test: yes, no, unread (unreadable), untested (none
  //  given, or the lists cannot tell),
  //  and some of what the page says of it today, word for word]
  const cases = [
    ["000-12-3456", "", "untested"],
    ["666-12-3456", "", "untested"],
    ["124-00-4567", "", "untested"],
    ["123-45-0000", "", "untested"],
    ["729-12-3456", "", "untested"],
    ["733-01-0001", "", "untested"],
    ["750-01-0001", "", "untested"],
    ["772-01-0001", "", "untested"],
    ["773-01-0001", "", "untested"],
    ["899-99-9999", "", "untested"],
    ["123-45-6789", "1990-01-01", "untested"],
    ["900-70-1234", "", "untested"],
    ["999-94-0001", "", "untested"],
    ["900-12-3456", "", "untested"],
    ["999-93-0001", "", "untested"],
    ["078-05-1120", "1990", "untested"],
    ["12345", "2011", "untested"],
    // The group on the first list, the one open at the last, one between.
    ["001-01-0001", "", "untested"],
    // Its first numbers were issued after 2010-07-01: after a birth then, or not told.
    ["001-11-0001", "2010-06-01", "no"],
    ["001-11-0001", "2010-07-01", "no"],
    ["001-11-0001", "2020-01-01", "untested"],
    ["001-08-1234", "", "untested", "Its group was issued between October 2008 and August 2010."],
    // Its whole group was issued by the first list.
    ["545-82-1234", "", "untested", "Its whole group had been issued by SSA's first list, of November 2003."],
    // Its issued_after is 2008-10-01 and its issued_by 2010-08-02: on either side of each.
    ["001-08-1234", "2008-09-30", "no"],
    ["001-08-1234", "2008-10-01", "no"],
    ["001-08-1234", "2008-10-02", "untested"],
    ["001-08-1234", "2010-08-01", "untested"],
    ["001-08-1234", "2010-08-02", "untested"],
    ["001-08-1234", "2010-08-03", "yes"],
    ["001-08-1234", "08/03/2010", "yes"],
    ["001-08-1234", "8/03/2010", "yes"],
    ["001-08-1234", "8/3/2010", "yes"],
    ["001-08-1234", "08/3/2010", "yes"],
    ["001-08-1234", "20100803", "yes"],
    ["001-08-1234", " 2010-08-03\t", "yes"],
    ["001-08-1234", "2011", "yes"],
    // A bare year is its first day: before 2003-11-03.
    ["001-01-0001", "2003", "untested"],
    ["001-01-0001", "2004", "yes"],
    ["001-08-1234", "2008", "no"],
    ["001-08-1234", "2010-13-01", "unread"],
    ["001-08-1234", "02/30/2010", "unread"],
    ["001-08-1234", "2010-8-3", "unread"],
    ["001-08-1234", "next year", "unread"],
    // Longer than vekscan keeps of a birth date, though a date inside spaces.
    ["001-08-1234", " ".repeat(30) + "2010-08-03", "unread"],
  ];
  const rows = vekscanRows(cases);
  assert.equal(rows.length, cases.length);
  // Every value vek_date gives for shipped data comes up (unknown needs data without dates).
  assert.deepEqual(new Set(rows.map((r) => r.today)),
                   new Set(["malformed", ...Object.keys(kTodaySays)].filter((t) => t !== "unknown")));
  const { context, page, errors } = await openPage();
  for (const [k, [number, born, test, says]] of cases.entries()) {
    const want = rows[k];
    const got = await check(page, number, born);
    const what = `${JSON.stringify(number)} born ${JSON.stringify(born)}: ${got.today} | ${got.birth}`;
    assert.equal(got.printed, runVek(number).out, what);
    for (const [today, says] of Object.entries(kTodaySays)) {
      assert.equal(got.today.includes(says), want.today === today, what);
    }
    if (want.today === "malformed") assert.equal(got.today, "", what);
    if (want.today === "issued") {
      const after = want.issued_after ? monthOf(want.issued_after) : "SSA's first list";
      const by = want.issued_by ? monthOf(want.issued_by) : "still being issued";
      assert.ok(got.today.includes(after) && got.today.includes(by), what);
      assert.ok(got.today.lastIndexOf(by) >= got.today.indexOf(after), what);
    }
    assert.equal(want.before_birth ?? null, { yes: "yes", no: "no" }[test] ?? null, what);
    if (test === "yes") assert.match(got.birth, /before this birth date, .*: a number of this group was not assigned at birth\.$/, what);
    if (test === "no") assert.match(got.birth, /^SSA's lists show its group first issued after .*, not before this birth date, /, what);
    if (test === "unread") assert.match(got.birth, /cannot be read/, what);
    if (test === "untested") assert.doesNotMatch(got.birth, /issued by .*, before this birth date|not before|cannot be read/, what);
    if (test === "untested" && born !== "" && want.today !== "malformed") {
      assert.match(got.birth, /^SSA's lists cannot tell whether its group had been issued before this birth date/, what);
    }
    if (born === "" || want.today === "malformed") assert.equal(got.birth, "", what);
    if (says) assert.ok(got.today.endsWith(" " + says), what);
  }
  // The date as read, and a bare year as its first day.
  assert.match((await check(page, "001-08-1234", "8/03/2010")).birth, /August 3, 2010/);
  assert.match((await check(page, "001-01-0001", "2003")).birth, /January 1, 2003/);
  assert.deepEqual(errors, []);
  await context.close();
});

// The engine's answers as the page gets them, with today made unknown, and
// possible as vek_possible gives it then (the verdict valid): the page's
// data always has its dating file.
function answerUnknown() {
  const Real = window.Worker;
  window.Worker = class extends Real {
    set onmessage(handler) {
      super.onmessage = (event) => handler(event.data.type !== "checked" ? event
        : { data: { ...event.data, today: "unknown", possible: event.data.verdict === 0,
                    issuedAfter: 0, issuedBy: 0, beforeBirth: "" } });
    }
  };
}

test("one number: data that cannot date it says so", async () => {
  const context = await browser.newContext();
  await context.addInitScript(answerUnknown);
  const page = await context.newPage();
  await page.goto(pathToFileURL(pagePath).href);
  await page.getByText("The data is the Social Security Administration").waitFor();
  const got = await check(page, "001-08-1234");
  assert.ok(got.today.includes(kTodaySays.unknown), got.today);
  // "Can be" is then vek's verdict, as vek_possible has it.
  assert.equal(got.lead, "Can be a real number: SSA's lists show its group issued; this data cannot tell when.");
  assert.match((await check(page, "123-45-6789")).lead, /^Cannot be a Social Security Number: /);
  await context.close();
});

// [number, the sentence that leads its answer]
const kLeads = [
  ["001-08-1234", "Can be a real number: SSA had issued its group by June 2011."],
  ["545-82-1234", "Can be a real number: SSA had issued its group by June 2011."],
  ["773-01-0001", "Can be a real number: SSA may have assigned it at random since June 2011."],
  ["123-45-6789", "Can be a real number: SSA may have assigned it at random since June 2011."],
  ["729-12-3456", "Can be a real number: SSA had issued its group by June 2011."],
  ["000-12-3456", "Cannot be a Social Security Number: no number is ever assigned with area 000."],
  ["666-12-3456", "Cannot be a Social Security Number: no number is ever assigned with area 666."],
  ["124-00-4567", "Cannot be a Social Security Number: no number is ever assigned with group 00."],
  ["123-45-0000", "Cannot be a Social Security Number: no number is ever assigned with serial 0000."],
  ["000-00-0000", "Cannot be a Social Security Number: no number is ever assigned with area 000 or group 00 or serial 0000."],
  ["999-93-0001", "Cannot be a Social Security Number: no Social Security Number has an area from 900 up, and group 93 is not an ITIN's either."],
  ["900-12-3456", "Cannot be a Social Security Number: no Social Security Number has an area from 900 up, and group 12 is not an ITIN's either."],
  ["900-70-1234", "An ITIN, not a Social Security Number."],
  ["999-94-0001", "An ITIN, not a Social Security Number."],
  ["078-05-1120", "A known misused number."],
  ["987-65-4320", "A known misused number."],
  ["987-65-4329", "A known misused number."],
  ["12345", "Cannot be a Social Security Number: it has fewer than nine digits."],
  ["1234567890", "Cannot be a Social Security Number: it has more than nine digits."],
  ["", "Cannot be a Social Security Number: it has no digits."],
  ["no number", "Cannot be a Social Security Number: it has no digits."],
];

test("one number: what it can be today leads, in large type, as vekscan's possible has it; vek's lines follow under SSA's lists of June 2011", async () => {
  const rows = vekscanRows(kLeads.map(([number]) => [number, ""]));
  const { context, page, errors } = await openPage();
  for (const [k, [number, lead]] of kLeads.entries()) {
    const got = await check(page, number);
    assert.equal(got.lead, lead, number);
    assert.equal(got.lead.startsWith("Can be a real number:"), rows[k].possible, number);
    assert.equal(got.printed, runVek(number).out, number);
    // The lead, the line under it, then vek's own lines under their heading.
    const order = await page.evaluate(() => {
      const at = (id) => document.getElementById(id);
      const before = (a, b) => (a.compareDocumentPosition(b) & Node.DOCUMENT_POSITION_FOLLOWING) !== 0;
      return [before(at("lead"), at("today")), before(at("today"), at("lists-heading")),
              before(at("lists-heading"), at("printed")), at("lists-heading").textContent];
    });
    assert.deepEqual(order, [true, true, true, "SSA's lists of June 2011 say"], number);
  }
  const size = (selector) => page.locator(selector).evaluate((e) => parseFloat(getComputedStyle(e).fontSize));
  assert.ok(await size("#lead") >= 1.5 * await size("#printed"), "the lead is not in large type");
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

// The verdicts, as the page's boxes name them.
const kVerdicts = ["valid", "not-valid", "malformed"];

// The choices of records, as the page words them.
const kWhich = {
  all: "All records", impossible: "Only those that cannot be real numbers today",
  possible: "Only those that can be real numbers today", today: "By what they can be today\u2026",
  verdict: "By the verdict of SSA's lists of June 2011\u2026",
};
// Today's answers the page's data gives, as the page's boxes name them.
const kTodays = ["issued", "assignable", "impossible", "itin", "misused", "malformed"];

// Ticks the options of the rows shown and downloaded: the verdicts in only
// (all of them: all records), or the records of which, today's answers in
// today; Mask and Keep.
async function setOptions(page, { only = kVerdicts, which = null, today = kTodays, mask = false, keep = false } = {}) {
  which ??= only.length === kVerdicts.length ? "all" : "verdict";
  await page.getByRole("radio", { name: kWhich[which], exact: true }).check();
  const boxes = { verdict: ["Verdicts", kVerdicts, only], today: ["Today's answers", kTodays, today] }[which];
  if (boxes) {
    const [group, all, ticked] = boxes;
    for (const name of all) {
      await page.getByRole("group", { name: group }).getByRole("checkbox", { name, exact: true })
        .setChecked(ticked.includes(name));
    }
  }
  await page.getByLabel("Mask the numbers").setChecked(mask);
  await page.getByLabel("Keep each record's fields").setChecked(keep);
}

// Checks the file, then, once change has run, downloads the results.
async function downloadFor(page, file, column = "", born = "", change = async () => {}, encoding = "utf8") {
  await page.getByLabel("Numbers file").setInputFiles(file);
  await page.getByLabel("The file's text").selectOption(encoding);
  await page.getByLabel("CSV column").fill(column);
  await page.getByLabel("Birth-date column", { exact: true }).fill(born);
  // The last scan's results are not taken for this one's.
  await page.locator("#results").evaluate((results) => { results.hidden = true; });
  await page.getByRole("button", { name: "Check all" }).click();
  await page.locator("#results").waitFor({ state: "visible", timeout: 60000 });
  await change();
  return downloadNow(page);
}

// The results downloaded, as the page has them now, once the rows of its
// options are made.
async function downloadNow(page) {
  await page.locator("#rows-view").waitFor({ state: "visible", timeout: 60000 });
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
  assert.equal(status, "Checked 10,000 records.");

  const csv = join(scratch, "numbers.csv");
  writeFileSync(csv, "name,ssn\r\n" + numbers(500).split("\n").filter(Boolean)
    .map((n, k) => `"person ${k}","${n}"`).join("\r\n") + "\r\n");
  const wantCsv = spawnSync(vekscan, ["-f", "csv", "-c", "ssn", csv], { cwd: dataDir }).stdout;
  assert.ok((await downloadFor(page, csv, "ssn")).equals(wantCsv), "-c ssn differs");
  await context.close();
});

// Options that the rows refuse, chosen once change has run after the check:
// the alert's words, once the counts are still there, and no rows shown nor
// a download to be had.
async function failedOptions(page, change) {
  await change();
  const alert = page.locator("#scan-alert").filter({ hasText: "The rows cannot be made" });
  await alert.waitFor({ state: "visible" });
  assert.equal(await alert.getAttribute("role"), "alert");
  assert.ok(await page.locator("#counts").isVisible());
  assert.ok(await page.locator("#rows").isHidden());
  assert.equal(await page.getByRole("button", { name: "Download results" }).isVisible(), false);
  return alert.textContent();
}

// A scan that cannot run: its alert's words, once it shows no results and
// offers no download.
async function failedScan(page, file, column = "", born = "") {
  await page.getByLabel("Numbers file").setInputFiles(file);
  await page.getByLabel("CSV column").fill(column);
  await page.getByLabel("Birth-date column", { exact: true }).fill(born);
  await page.getByRole("button", { name: "Check all" }).click();
  // This scan's alert, not one left from before it.
  const alert = page.locator("#scan-alert").filter({ hasText: "The numbers were not checked" });
  await alert.waitFor({ state: "visible" });
  assert.equal(await alert.getAttribute("role"), "alert");
  assert.ok(await page.locator("#results").isHidden());
  assert.equal(await page.getByRole("button", { name: "Download results" }).isVisible(), false);
  assert.equal(await page.getByRole("status").filter({ hasText: "Checked" }).count(), 0);
  return alert.textContent();
}

// The fields of RFC 4180 rows, and of TSV rows with their escapes.
function csvRows(text) {
  const rows = [];
  let row = [], field = "", quoted = false;
  for (let k = 0; k < text.length; k++) {
    const c = text[k];
    if (quoted) {
      if (c === '"' && text[k + 1] === '"') { field += '"'; k++; }
      else if (c === '"') quoted = false;
      else field += c;
    } else if (c === '"') quoted = true;
    else if (c === ",") { row.push(field); field = ""; }
    else if (c === "\r" && text[k + 1] === "\n") { row.push(field); rows.push(row); row = []; field = ""; k++; }
    else field += c;
  }
  return rows;
}

function tsvRows(text) {
  const escapes = { t: "\t", r: "\r", n: "\n", "\\": "\\" };
  return text.split("\n").filter((line) => line !== "")
    .map((line) => line.split("\t").map((f) => f.replace(/\\(.)/g, (_, c) => escapes[c] ?? c)));
}

test("the conformance vectors on the shipped data: every field of every row", async () => {
  const { context, page } = await openPage();
  const vectors = join(root, "tests/vectors");
  const got = csvRows((await downloadFor(page, join(vectors, "inputs.txt"))).toString("utf8"));
  const want = tsvRows(readFileSync(join(vectors, "shipped.tsv"), "utf8"));
  assert.equal(got.length, want.length);
  const differ = want.filter((row, k) => JSON.stringify(row) !== JSON.stringify(got[k]));
  assert.deepEqual(differ.slice(0, 5), []);
  await context.close();
});

// vekscan -s's counts, by the keys the page's count rows have.
function vekscanCounts(stderr) {
  const counts = {};
  const take = (text, prefix) => {
    for (const [, n, name] of text.matchAll(/(\d+) ([a-z-]+)/g)) {
      counts[prefix + name] = Number(n);
    }
  };
  for (const line of stderr.split("\n")) {
    let m;
    if ((m = /^vekscan: (\d+) records: (\d+) can be real numbers today, (\d+) cannot$/.exec(line))) {
      counts.records = Number(m[1]);
      counts.possible = Number(m[2]);
      counts.impossible = Number(m[3]);
    } else if ((m = /^vekscan: verdicts: (.*)$/.exec(line))) {
      take(m[1], "verdict:");
    } else if ((m = /^vekscan: reasons: (.*)$/.exec(line))) {
      take(m[1], "reason:");
    } else if ((m = /^vekscan: today: (.*)$/.exec(line))) {
      take(m[1], "today:");
    } else if ((m = /^vekscan: before birth: (\d+) yes, (\d+) no(?:, \d+ cannot tell)?; (\d+) birth dates unreadable$/.exec(line))) {
      // The engine's counts have no "cannot tell": the page shows yes, no and unreadable.
      counts["before_birth:yes"] = Number(m[1]);
      counts["before_birth:no"] = Number(m[2]);
      counts.born_unreadable = Number(m[3]);
    }
  }
  // The page counts unknown only when some record is: its data is dated.
  if (counts["today:unknown"] === 0) delete counts["today:unknown"];
  return counts;
}

// The page's counts: the records of its status, and the table's, by their keys.
async function pageCounts(page) {
  const status = await page.locator("#scan-status").textContent();
  const counts = { records: Number(/^Checked ([\d,]+) records/.exec(status)[1].replaceAll(",", "")) };
  for (const row of await page.locator("#counts tr[data-count]").all()) {
    counts[await row.getAttribute("data-count")] = Number((await row.locator("td").first().textContent()).replaceAll(",", ""));
  }
  return counts;
}

// The page's counts are shown once, today's first: those that can be real
// numbers, those that cannot, then each of today's answers; vek's verdicts after.
async function assertCountsOrder(page, what) {
  const keys = await page.locator("#counts tr[data-count]").evaluateAll((rows) => rows.map((r) => r.dataset.count));
  assert.deepEqual(keys.slice(0, 2), ["possible", "impossible"], what);
  const group = (key) => key.split(":")[0];
  const groups = keys.map(group).filter((g, k, all) => g !== all[k - 1]);
  assert.deepEqual(groups.slice(0, 5), ["possible", "impossible", "today", "verdict", "reason"], what);
  assert.doesNotMatch(await page.locator("#scan-status").textContent(), /valid|malformed/, what);
}

// The warnings the page shows, and what vekscan said on stderr, other than
// its counts: each of vekscan's, after its name and the file's, is in one of
// the page's up to what it suggests (the page names its own fields, not vekscan's options).
async function assertWarnings(page, stderr, file, what) {
  const notes = await page.locator("#scan-notes").isVisible()
    ? await page.locator("#scan-notes li").allTextContents() : [];
  const said = stderr.split("\n").filter((line) => line !== "" && !/^vekscan: (\d+ records:|verdicts:|reasons:|today:|before birth:|data of )/.test(line))
    .map((line) => line.replace(/^vekscan: /, "").replace(file, "").replace(/^:(\d+:)? */, ""));
  assert.equal(notes.length, said.length, `${what}: ${JSON.stringify(notes)} for ${JSON.stringify(said)}`);
  for (const words of said.map((line) => line.split(":")[0])) {
    assert.ok(notes.some((note) => note.includes(words)), `${what}: ${words}`);
  }
}

test("many numbers: CSV columns by number or name, birth dates, counts and an unclosed quote are vekscan's", async () => {
  const { context, page } = await openPage();
  const known = ["078-05-1120", "219-09-9999", "457-55-5462", "12345", "001-08-1234", "001-11-0001",
                 "001-01-0001", "729-12-3456", "773-01-0001", "900-70-1234", "900-12-3456", "666-12-3456",
                 "123-45-0000", "not a number"];
  const births = ["", "1990", "2010-08-03", "08/03/2010", "20100803", "2003", "soon", "2010-08-01", " 2011 "];
  const random = numbers(600).split("\n").filter(Boolean);
  const lines = random.map((n, k) => k % 5 === 0 ? known[k / 5 % known.length] : n);
  const csv = join(scratch, "people.csv");
  writeFileSync(csv, "name,ssn,born\r\n" +
    lines.map((n, k) => `${field("person " + k)},${field(n)},${field(births[k % births.length])}\r\n`).join("") +
    // Its quote is still open at the end.
    '"last","001-08-1234,1990\r\n');
  const plain = join(scratch, "people.txt");
  writeFileSync(plain, lines.join("\n") + "\n");
  for (const [file, column, born] of [[csv, "2", "3"], [csv, "ssn", "born"], [csv, "2", "born"],
                                      [csv, "ssn", ""], [csv, "2", ""], [plain, "", ""]]) {
    const options = [...(column ? ["-c", column] : []), ...(born ? ["--born", born] : [])];
    const what = options.join(" ") || "lines";
    const want = spawnSync(vekscan, ["-s", "-f", "csv", ...options, file], { cwd: dataDir });
    const got = await downloadFor(page, file, column, born);
    assert.ok(got.equals(want.stdout), `${what}: the page's CSV differs from vekscan's`);
    const wantCounts = vekscanCounts(want.stderr.toString());
    assert.ok(wantCounts["reason:pocketbook"] > 0 && wantCounts["verdict:malformed"] > 0, what);
    assert.deepEqual(await pageCounts(page), wantCounts, what);
    await assertCountsOrder(page, what);
    const notes = await page.locator("#scan-notes li").allTextContents();
    const unclosed = [...want.stderr.toString().matchAll(/:(\d+): unclosed quote/g)].map((m) => `line ${m[1]}: unclosed quote`);
    assert.deepEqual(notes.filter((note) => /unclosed quote/.test(note)), unclosed, what);
    if (file === csv) {
      assert.equal(unclosed.length, 1, what);
      assert.ok(await page.locator("#scan-notes").isVisible(), `${what}: the warning is out of sight`);
    }
    await assertWarnings(page, want.stderr.toString(), file, what);
  }
  // vekscan takes --born only with -c.
  assert.match(await failedScan(page, plain, "", "3"), /birth-date column is read from CSV input/);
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

// The widths the page must fit: a desktop's and a phone's.
const kWidths = [1280, 390];

// A CSV file of count records: numbers valid, not valid and malformed, one
// input longer than vekscan keeps, names with commas and quotes, birth dates.
function peopleCsv(count) {
  const known = ["001-08-1234", "078-05-1120", "123-45-6789", "12345", "700-01-0001", "", "729-12-3456"];
  const lines = ["name,ssn,born"];
  for (let k = 0; k < count; k++) {
    const number = k === count - 2 ? "9".repeat(300) : known[k % known.length];
    lines.push(`${field(`Person, "${k}"`)},${field(number)},${1950 + k % 60}`);
  }
  return lines.join("\r\n") + "\r\n";
}

// Where the page has something out of sight: an element wider inside than
// its box, unless the box scrolls with a bar that shows; or one reaching past
// the window's right edge outside such a box.
function outOfSight() {
  const found = [];
  const width = document.documentElement.clientWidth;
  if (document.documentElement.scrollWidth > width) found.push(`the page is ${document.documentElement.scrollWidth} px wide`);
  const scrolls = (e) => ["auto", "scroll"].includes(getComputedStyle(e).overflowX) &&
    e.offsetHeight - e.clientHeight - parseFloat(getComputedStyle(e).borderTopWidth) -
    parseFloat(getComputedStyle(e).borderBottomWidth) > 0;
  const name = (e) => e.tagName.toLowerCase() + (e.id ? "#" + e.id : "") + (e.className && typeof e.className === "string" ? "." + e.className : "");
  for (const e of document.querySelectorAll("body *")) {
    if (e.getClientRects().length === 0 || e.closest("dialog:not([open]), [hidden]")) continue;
    if (e.clientWidth > 0 && e.scrollWidth > e.clientWidth + 1 && !scrolls(e)) {
      found.push(`${name(e)}: ${e.scrollWidth} px in ${e.clientWidth}`);
    }
    let inScroller = false;
    for (let p = e.parentElement; p; p = p.parentElement) if (scrolls(p)) inScroller = true;
    const right = e.getBoundingClientRect().right;
    if (!inScroller && right > width + 1) found.push(`${name(e)}: reaches ${Math.round(right)} px of ${width}`);
  }
  return found;
}

// The cells the page's table shows for rows of a download: the line, the
// kept fields, the number, today, the verdict and the reasons.
function tableCells(header, rows, kept = 0) {
  const at = (name) => header.indexOf(name, kept);
  const columns = [at("line"), ...[...Array(kept).keys()], ...["number", "today", "verdict", "reasons"].map(at)];
  return rows.map((row) => columns.map((k) => row[k]));
}

test("nothing is out of sight at 1280 and 390 px: the rows a table on a desktop, a card each on a phone", async () => {
  const file = join(scratch, "people.csv");
  writeFileSync(file, peopleCsv(300));
  for (const width of kWidths) {
    const { context, page, errors } = await openPage(undefined, { viewport: { width, height: 800 } });
    assert.equal(await page.getByLabel("Social Security Number").getAttribute("placeholder"), "ddd-dd-dddd");
    // The longest place there is, and a pocketbook alert.
    await check(page, "700-01-0001");
    assert.deepEqual(await page.evaluate(outOfSight), [], `${width} px, one number`);
    await check(page, "078-05-1120");
    for (const keep of [false, true]) {
      const what = `${width} px, ${keep ? "with" : "without"} Keep`;
      await setOptions(page, { keep });
      await downloadFor(page, file, "ssn", "born");
      assert.deepEqual(await page.evaluate(outOfSight), [], `${what}, the results`);
      // A long field wraps: no cell is wider than the box that shows the rows, and
      // the table fits it with no scrolling.
      await page.getByRole("button", { name: "Last", exact: true }).click();
      await page.getByText(/^Rows 201\u2013300 of 300\.$/).waitFor();
      const fit = await page.locator(".table-wrap").evaluate((wrap) => ({
        wide: [...wrap.querySelectorAll("td, th")].filter((cell) => cell.offsetWidth > wrap.clientWidth)
          .map((cell) => cell.textContent.slice(0, 40)),
        scrolls: wrap.scrollWidth > wrap.clientWidth + 1,
      }));
      assert.deepEqual(fit, { wide: [], scrolls: false }, what);
      // On a phone each row is a card: its cells one under another, each named.
      const layout = await page.locator("#rows tbody tr").first().evaluate((row) => ({
        stacked: [...row.cells].every((cell, k, cells) => k === 0 ||
          cell.getBoundingClientRect().top >= cells[k - 1].getBoundingClientRect().bottom - 1),
        named: ![...row.cells].some((cell) => ["none", "normal"].includes(getComputedStyle(cell, "::before").content)),
        heads: getComputedStyle(row.closest("table").tHead).display,
      }));
      if (width === 390) assert.deepEqual(layout, { stacked: true, named: true, heads: "none" }, what);
      else assert.deepEqual(layout, { stacked: false, named: false, heads: "table-header-group" }, what);
      await page.locator("button.open-row").first().click();
      await page.getByRole("dialog").waitFor();
      assert.deepEqual(await page.evaluate(outOfSight), [], `${what}, a row's full answer`);
      await page.getByRole("dialog").getByRole("button", { name: "Close" }).click();
    }
    await page.getByRole("button", { name: "README.TXT" }).click();
    assert.deepEqual(await page.evaluate(outOfSight), [], `${width} px, README.TXT's account`);
    assert.deepEqual(errors, []);
    await context.close();
  }
});

test("a scan that cannot run is an alert, with no results and no download", async () => {
  const csv = join(scratch, "errors.csv");
  writeFileSync(csv, peopleCsv(20));
  const plain = join(scratch, "errors.txt");
  writeFileSync(plain, "001-08-1234\n");
  // What vekscan says of a column that is not there, or that it refuses, after its name and the file's;
  // its usage's lines left out.
  const vekscanSays = (file, column, born) => spawnSync(vekscan, ["-c", column, "--born", born, file],
    { cwd: dataDir, encoding: "utf8" }).stderr.replace(`vekscan: ${file}: `, "").replace(/^vekscan: /, "")
    .split("\n")[0].trim();
  // [file, column, birth-date column, what the alert says]
  const cases = [
    [csv, "social", "", /^The numbers were not checked: no column named social; the columns are: name, ssn, born\.$/],
    [csv, "ssn", "birthday", /no column named birthday; the columns are: name, ssn, born\.$/],
    [plain, "ssn", "", /no column named ssn; the columns are: 001-08-1234\.$/],
    [csv, "0", "", /^The numbers were not checked: -c takes a field number from 1, or a header name\.$/],
    [csv, "ssn", "0", /^The numbers were not checked: --born takes a field number from 1, or a header name\.$/],
    [plain, "", "2", /birth-date column is read from CSV input/],
  ];
  for (const [file, column, born, says] of cases.slice(0, 5)) {
    assert.match(`The numbers were not checked: ${vekscanSays(file, column, born || "1")}.`, says);
  }
  for (const width of kWidths) {
    const { context, page, errors } = await openPage(undefined, { viewport: { width, height: 800 } });
    for (const [file, column, born, says] of cases) {
      // Results shown before are taken away too.
      await downloadFor(page, csv, "ssn");
      assert.match(await failedScan(page, file, column, born), says, `${width} px: -c ${column} --born ${born}`);
    }
    // The next scan that runs takes the alert away.
    await downloadFor(page, plain);
    assert.ok(await page.locator("#scan-alert").isHidden());
    assert.deepEqual(errors, []);
    await context.close();
  }
});

// The rows the page shows now, by the names of its columns' heads.
async function shownRows(page) {
  return page.locator("#rows").evaluate((table) => [...table.tBodies[0].rows]
    .map((row) => [...row.cells].map((cell) => cell.textContent)));
}

// Asks for another page of rows and waits for it.
async function turnTo(page, act, place) {
  await act();
  await page.locator("#rows-place").getByText(place).waitFor();
  return shownRows(page);
}

// The download's CSV, split into its header line and each row's bytes:
// vekscan writes a row a line, as no field of these files has a line end.
function csvLines(bytes) {
  const lines = bytes.toString("latin1").split("\r\n").slice(0, -1);
  return { head: lines[0], rows: lines.slice(1) };
}
const joinLines = (lines) => Buffer.from(lines.map((line) => line + "\r\n").join(""), "latin1");

test("every row can be shown, a page at a time, and the choice of records by today's answer picks the rows shown and downloaded", async () => {
  const file = join(scratch, "thousand.csv");
  // Its first record cannot be a real number, and so the choice's first row too.
  const [head, , ...records] = peopleCsv(1001).split("\r\n");
  writeFileSync(file, [head, ...records].join("\r\n"));
  const whole = spawnSync(vekscan, ["-f", "csv", "-c", "ssn", "--born", "born", file], { cwd: dataDir }).stdout;
  const [header, ...rows] = csvRows(whole.toString("utf8"));
  const cells = tableCells(header, rows);
  const today = header.indexOf("today");
  const possible = header.indexOf("possible");
  // [the choice, the today's answers ticked, which rows it has, by their fields]
  const choices = [
    ["impossible", [], (row) => row[possible] === "no"],
    ["possible", [], (row) => row[possible] === "yes"],
    ["today", ["misused", "malformed"], (row) => ["misused", "malformed"].includes(row[today])],
    ["today", ["assignable"], (row) => row[today] === "assignable"],
  ];
  assert.ok(rows[0][possible] === "no");
  for (const width of kWidths) {
    const { context, page, errors } = await openPage(undefined, { viewport: { width, height: 800 } });
    const got = await downloadFor(page, file, "ssn", "born");
    assert.ok(got.equals(whole), `${width} px: all records`);
    assert.deepEqual(await page.locator("#rows th").allTextContents(), ["line", "number", "today", "verdict", "reasons"]);
    await page.locator("#rows-place").getByText("Rows 1\u2013100 of 1,000.").waitFor();
    assert.deepEqual(await shownRows(page), cells.slice(0, 100), `${width} px: the first page`);
    const button = (name) => () => page.getByRole("button", { name, exact: true }).click();
    assert.deepEqual(await turnTo(page, button("Next"), "Rows 101\u2013200 of 1,000."), cells.slice(100, 200));
    assert.deepEqual(await turnTo(page, button("Last"), "Rows 901\u20131,000 of 1,000."), cells.slice(900));
    assert.equal(await page.getByRole("button", { name: "Next", exact: true }).isDisabled(), true);
    assert.deepEqual(await turnTo(page, button("Previous"), "Rows 801\u2013900 of 1,000."), cells.slice(800, 900));
    assert.deepEqual(await turnTo(page, () => page.getByLabel("Page", { exact: true }).fill("5")
      .then(() => page.getByLabel("Page", { exact: true }).press("Enter")), "Rows 401\u2013500 of 1,000."),
    cells.slice(400, 500));
    assert.deepEqual(await turnTo(page, button("First"), "Rows 1\u2013100 of 1,000."), cells.slice(0, 100));
    const { head: wholeHead, rows: wholeRows } = csvLines(whole);
    for (const [which, ticked, has] of choices) {
      const what = `${width} px: ${which} ${ticked.join(",")}`;
      const picked = rows.filter(has);
      assert.ok(picked.length > 50 && picked.length < rows.length - 50, what);
      // Chosen after the check: the rows shown are made again, then paged through.
      await setOptions(page, { which, today: ticked });
      // Only the boxes of the choice made are there to be ticked.
      assert.deepEqual([await page.getByRole("group", { name: "Today's answers" }).isVisible(),
                        await page.getByRole("group", { name: "Verdicts" }).isVisible()], [which === "today", false], what);
      const total = picked.length.toLocaleString("en-US");
      const shown = [...await turnTo(page, async () => {}, `Rows 1\u2013100 of ${total}.`)];
      while (shown.length < picked.length) {
        const end = Math.min(shown.length + 100, picked.length).toLocaleString("en-US");
        shown.push(...await turnTo(page, button("Next"), `Rows ${shown.length + 1}\u2013${end} of ${total}.`));
      }
      assert.deepEqual(shown, tableCells(header, picked), what);
      // The download has the same rows, each as vekscan writes it.
      const want = joinLines([wholeHead, ...wholeRows.filter((_, k) => has(rows[k]))]);
      assert.ok((await downloadNow(page)).equals(want), `${what}: the download differs`);
      // Once vekscan --only takes today's names, the same as it.
      const names = which === "impossible" ? ["impossible", "itin", "misused", "malformed"]
        : which === "possible" ? ["issued", "assignable"] : ticked;
      const only = spawnSync(vekscan, ["-f", "csv", "-c", "ssn", "--born", "born", "--only", names.join(","), file],
                             { cwd: dataDir });
      if (only.status !== 2) assert.ok(only.stdout.equals(want), `${what}: vekscan --only ${names} differs`);
    }
    await setOptions(page);
    assert.deepEqual(await turnTo(page, async () => {}, "Rows 1\u2013100 of 1,000."), cells.slice(0, 100));
    assert.deepEqual(errors, []);
    await context.close();
  }
});

test("a row opens its full answer: every field of its row, under the lead its number has", async () => {
  const file = join(scratch, "answers.csv");
  writeFileSync(file, peopleCsv(14));
  const [plainHead, ...plain] = csvRows(spawnSync(vekscan, ["-f", "csv", "-c", "ssn", file], { cwd: dataDir })
    .stdout.toString("utf8"));
  for (const [mask, keep] of [[false, false], [false, true], [true, true]]) {
    const what = `${mask ? "masked" : "unmasked"}, ${keep ? "with" : "without"} Keep`;
    const { context, page, errors } = await openPage();
    await setOptions(page, { mask, keep });
    const [header, ...rows] = csvRows((await downloadFor(page, file, "ssn", "born")).toString("utf8"));
    const kept = keep ? 3 : 0;
    const leads = [];
    for (const [k, row] of rows.entries()) {
      const dialog = page.getByRole("dialog", { name: `Line ${row[header.indexOf("line", kept)]}` });
      await page.getByRole("button", { name: `Line ${row[header.indexOf("line", kept)]}: the full answer`, exact: true }).click();
      await dialog.waitFor();
      const fields = await dialog.locator("dt").allTextContents();
      const values = await dialog.locator("dd").allTextContents();
      assert.deepEqual(fields, header, `${what}, row ${k + 1}`);
      assert.deepEqual(values, row, `${what}, row ${k + 1}`);
      leads.push(await dialog.locator("#row-lead").textContent());
      if (mask) assert.doesNotMatch(values.join(" "), /\d{3}-?\d{2}-?\d{4}/, `${what}, row ${k + 1}`);
      await dialog.getByRole("button", { name: "Close" }).click();
      await dialog.waitFor({ state: "hidden" });
    }
    // The lead is the one-number answer's, where the row's digits are there to tell why.
    for (const [k, row] of rows.entries()) {
      const one = await check(page, plain[k][plainHead.indexOf("input")]);
      if (!mask || row[header.indexOf("today", kept)] !== "impossible") assert.equal(leads[k], one.lead, `${what}, row ${k + 1}`);
      else assert.match(leads[k], /^Cannot be a Social Security Number: /, `${what}, row ${k + 1}`);
    }
    assert.deepEqual(errors, []);
    await context.close();
  }
});

// README.TXT's section on pocketbook numbers, its paragraphs' words.
function readmePocketbook() {
  const text = readFileSync(join(dataDir, "README.TXT"), "utf8");
  const section = text.split("POCKETBOOK NUMBERS\n------------------\n")[1].split(/\n\n\n/)[0];
  return section.trim().split(/\n\n/).map((p) => p.replace(/\s+/g, " "));
}

test("the pocketbook alert is vek's lines, and its README.TXT opens what README.TXT says", async () => {
  for (const width of kWidths) {
    const { context, page, errors } = await openPage(undefined, { viewport: { width, height: 800 } });
    await check(page, "001-08-1234");
    assert.equal(await page.locator("[role=alert]:visible").count(), 0);
    for (const number of ["078-05-1120", "987-65-4320"]) {
      const printed = runVek(number).out;
      await check(page, number);
      const alert = page.getByRole("alert");
      assert.equal(await alert.textContent(), printed.split("\n").slice(1, 3).join("\n") + "\n", number);
      assert.equal(await page.locator("#printed").textContent(), printed, number);
      await alert.getByRole("button", { name: "README.TXT" }).click();
      const dialog = page.getByRole("dialog", { name: "README.TXT: pocketbook numbers" });
      await dialog.waitFor();
      assert.deepEqual(await dialog.locator("p:not(.help)").allTextContents(), readmePocketbook());
      await dialog.getByRole("button", { name: "Close" }).click();
      await dialog.waitFor({ state: "hidden" });
      assert.equal(await page.evaluate(() => document.activeElement.textContent), "README.TXT");
    }
    assert.deepEqual(errors, []);
    await context.close();
  }
});

test("the download of some verdicts' rows, masked or not, is what vekscan --only and --mask write; the counts are of all", async () => {
  const file = join(scratch, "only.csv");
  writeFileSync(file, peopleCsv(200));
  const { context, page, errors } = await openPage();
  const all = spawnSync(vekscan, ["-s", "-f", "csv", "-c", "ssn", "--born", "born", file], { cwd: dataDir });
  const verdicts = kVerdicts;
  // [the verdicts ticked, --mask, ticked after the check, which had every verdict and the other Mask]
  const cases = [[["valid"], false, false], [["not-valid", "malformed"], true, false], [["malformed"], false, false],
                 [verdicts, true, false], [verdicts, false, false],
                 [verdicts, true, true], [["valid"], false, true], [["not-valid", "malformed"], true, true],
                 [verdicts, false, true]];
  for (const [only, mask, after] of cases) {
    const chosen = () => setOptions(page, { only, mask });
    await (after ? setOptions(page, { mask: !mask }) : chosen());
    const options = ["--only", only.join(","), ...(mask ? ["--mask"] : [])];
    const what = options.join(" ") + (after ? ", ticked after the check" : "");
    const want = spawnSync(vekscan, ["-s", "-f", "csv", "-c", "ssn", "--born", "born", ...options, file],
                           { cwd: dataDir });
    const got = await downloadFor(page, file, "ssn", "born", after ? chosen : undefined);
    assert.ok(got.equals(want.stdout), `${what}: the page's CSV differs from vekscan's`);
    if (mask) assert.doesNotMatch(got.toString(), /\d{3}-?\d{2}-?\d{4}/, `${what}: a whole number`);
    assert.deepEqual(await pageCounts(page), vekscanCounts(all.stderr.toString()), what);
    // The rows shown are the download's, masked with it.
    const [header, ...rows] = csvRows(got.toString("utf8"));
    const total = rows.length.toLocaleString("en-US");
    await page.locator("#rows-place").getByText(`of ${total}.`).waitFor();
    assert.deepEqual(await shownRows(page), tableCells(header, rows.slice(0, 100)), what);
    if (mask) assert.doesNotMatch((await shownRows(page)).flat().join(" "), /\d{3}-?\d{2}-?\d{4}/, what);
  }
  // No verdict ticked: after the check, no rows and no download, and the counts stay;
  // before it, no results.
  assert.match(await failedOptions(page, () => setOptions(page, { only: [] })),
               /^The rows cannot be made with these options: the rows need one kind of record or more\.$/);
  assert.match(await failedScan(page, file, "ssn", "born"), /the rows need one kind of record or more/);
  assert.deepEqual(errors, []);
  await context.close();
});

test("the download with each record's fields is what vekscan --keep writes, with --mask and --only too", async () => {
  const file = join(scratch, "keep.csv");
  // Quoted fields, a name like one of vekscan's, records short of fields and past them.
  writeFileSync(file, peopleCsv(120).replace("name,ssn,born", "verdict,ssn,born") +
    '"short","001-08-1234"\r\n"long","078-05-1120",1990,"one more, quoted"\r\n');
  const { context, page, errors } = await openPage();
  // [-c, --born, --mask, the verdicts ticked, Keep and these ticked after the check, which had
  //  neither Keep nor this Mask, and every verdict]
  const cases = [["ssn", "", false, kVerdicts, false], ["2", "born", false, ["valid"], false],
                 ["ssn", "born", true, kVerdicts, false], ["2", "", true, ["not-valid", "malformed"], false],
                 ["ssn", "born", true, kVerdicts, true], ["2", "", false, ["not-valid"], true]];
  for (const [column, born, mask, only, after] of cases) {
    const chosen = () => setOptions(page, { only, mask, keep: true });
    await (after ? setOptions(page, { mask: !mask }) : chosen());
    const options = ["-c", column, ...(born ? ["--born", born] : []), "--keep", "--only", only.join(","),
                     ...(mask ? ["--mask"] : [])];
    const what = options.join(" ") + (after ? ", ticked after the check" : "");
    const want = spawnSync(vekscan, ["-f", "csv", ...options, file], { cwd: dataDir }).stdout;
    assert.ok(want.toString().startsWith("verdict,ssn,born,line,"), what);
    const got = await downloadFor(page, file, column, born, after ? chosen : undefined);
    assert.ok(got.equals(want), `${what}: the page's CSV differs from vekscan's`);
    if (mask) assert.doesNotMatch(got.toString(), /\d{3}-?\d{2}-?\d{4}/, `${what}: a whole number`);
    // The rows shown start with the kept fields, under their names.
    const [header, ...rows] = csvRows(got.toString("utf8"));
    await page.locator("#rows-place").getByText(`of ${rows.length.toLocaleString("en-US")}.`).waitFor();
    assert.deepEqual(await page.locator("#rows th").allTextContents(),
                     ["line", "verdict", "ssn", "born", "number", "today", "verdict", "reasons"], what);
    assert.deepEqual(await shownRows(page), tableCells(header, rows.slice(0, 100), 3), what);
  }
  // vekscan keeps fields of CSV input only.
  const plain = join(scratch, "keep.txt");
  writeFileSync(plain, "001-08-1234\n");
  assert.match(await failedScan(page, plain), /fields are kept from CSV input/);
  // Keep ticked after lines were checked: no rows and no download, and the counts stay; the
  // rows as they were made, once Keep is unticked again.
  await setOptions(page);
  const lines = await downloadFor(page, plain);
  assert.match(await failedOptions(page, () => setOptions(page, { keep: true })),
               /^The rows cannot be made with these options: a record's fields are kept from CSV input/);
  await setOptions(page);
  assert.ok((await downloadNow(page)).equals(lines));
  assert.deepEqual(errors, []);
  await context.close();
});

test("the file's encoding is vekscan --encoding's: a kept name comes out as vekscan gives it; its warnings are shown", async () => {
  const name = "Jos\u00e9 M\u00fcller";
  const quoted = "Zo\u00eb \u201cQ\u201d \u20ac";
  const csv = (who) => `name,ssn\r\n"${who}",001-08-1234\r\n"${who}",12345\r\n`;
  // [--encoding, the file's bytes, the name the page shows]
  const cases = [
    ["latin1", Buffer.from(csv(name), "latin1"), name],
    ["cp1252", Buffer.from(csv("Zo\u00eb \x93Q\x94 \x80"), "latin1"), quoted],
    ["utf16", Buffer.concat([Buffer.from([0xFF, 0xFE]), Buffer.from(csv(name), "utf16le")]), name],
    ["utf16be", Buffer.from(csv(name), "utf16le").swap16(), name],
    ["utf8", Buffer.from(csv(name), "utf8"), name],
  ];
  const { context, page, errors } = await openPage();
  await setOptions(page, { keep: true });
  for (const [encoding, bytes, shown] of cases) {
    const file = join(scratch, `names-${encoding}.csv`);
    writeFileSync(file, bytes);
    const want = spawnSync(vekscan, ["-f", "csv", "-c", "ssn", "--keep", "--encoding", encoding, file], { cwd: dataDir });
    assert.equal(want.status, 1, encoding);
    const got = await downloadFor(page, file, "ssn", "", undefined, encoding);
    assert.ok(got.equals(want.stdout), `${encoding}: the page's CSV differs from vekscan's`);
    assert.deepEqual(await page.locator("#rows td.col-kept[data-name=name]").allTextContents(), [shown, shown], encoding);
    await assertWarnings(page, want.stderr.toString(), file, encoding);
  }
  // Numbers typed in are UTF-8, whatever the file's encoding would be.
  await setOptions(page);
  await page.getByLabel("Numbers file").setInputFiles([]);
  await page.getByLabel("CSV column").fill("");
  await page.getByLabel("The file's text").selectOption("utf16");
  await page.getByLabel("Numbers", { exact: true }).fill("Jos\u00e9 001-08-1234\n");
  await page.locator("#results").evaluate((results) => { results.hidden = true; });
  await page.getByRole("button", { name: "Check all" }).click();
  await page.locator("#rows-place").getByText("Rows 1\u20131 of 1.").waitFor();
  assert.deepEqual((await shownRows(page))[0].slice(1, 3), ["001-08-1234", "issued"]);
  // A Latin-1 file read as UTF-8, and a CSV file read as lines: what vekscan says of them.
  const latin1 = join(scratch, "names-latin1.csv");
  for (const [file, column] of [[latin1, "ssn"], [latin1, ""]]) {
    const want = spawnSync(vekscan, ["-f", "csv", ...(column ? ["-c", column] : []), file], { cwd: dataDir });
    const got = await downloadFor(page, file, column);
    assert.ok(got.equals(want.stdout), `-c ${column}: the page's CSV differs from vekscan's`);
    await assertWarnings(page, want.stderr.toString(), file, `UTF-8, -c ${column}`);
  }
  assert.deepEqual(errors, []);
  await context.close();
});

test("a masked download names no area, group, serial, place, years or dates of issue; verdict, reasons, today and before birth stay", async () => {
  const file = join(scratch, "masked.csv");
  writeFileSync(file, peopleCsv(60));
  const [header, ...whole] = csvRows(spawnSync(vekscan, ["-f", "csv", "-c", "ssn", "--born", "born", file],
                                               { cwd: dataDir }).stdout.toString("utf8"));
  const hidden = ["area", "group", "serial", "place", "years", "issued_after", "issued_by"];
  const unmasked = ["line", "verdict", "reasons", "today", "before_birth"];
  for (const name of [...hidden, ...unmasked]) {
    assert.ok(whole.some((row) => row[header.indexOf(name)] !== ""), `no ${name} to hide or keep`);
  }
  const { context, page, errors } = await openPage();
  // [Keep, Mask ticked after the check]
  for (const [keep, after] of [[false, false], [true, false], [false, true], [true, true]]) {
    const what = `${keep ? "with" : "without"} Keep, Mask ticked ${after ? "after" : "before"} the check`;
    await setOptions(page, { mask: !after, keep });
    const got = csvRows((await downloadFor(page, file, "ssn", "born",
                                           () => setOptions(page, { mask: true, keep }))).toString("utf8"));
    const [names, ...rows] = got;
    assert.equal(rows.length, whole.length, what);
    for (const [k, row] of rows.entries()) {
      const field = (name) => row[names.indexOf(name)];
      for (const name of hidden) assert.equal(field(name), "", `${what}, row ${k + 1}: ${name}`);
      for (const name of unmasked) assert.equal(field(name), whole[k][header.indexOf(name)], `${what}, row ${k + 1}: ${name}`);
    }
  }
  assert.deepEqual(errors, []);
  await context.close();
});
