// The page's "Find in text" in headless Chromium, held to the finding
// vectors of tests/vectors/find: each text, opened as a file and pasted,
// lists every find as the vectors have it (line, text, today, score, words)
// and marks them in the text; its download is the redacted vector, and
// with "Hide all nine digits" the .all one; and the page asks no network.
//
//   PAGE (build/web/index.html) and CHROMIUM (chromium on PATH) may name others.

import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync, readdirSync } from "node:fs";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { chromium } from "playwright-core";

const root = resolve(import.meta.dirname, "../..");
const pagePath = process.env.PAGE || join(root, "build/web/index.html");
const finds = join(root, "tests/vectors/find");
const names = readdirSync(finds).filter((name) => name.endsWith(".txt")).map((name) => name.slice(0, -4)).sort();
const chromiumPath = process.env.CHROMIUM ||
  execFileSync("sh", ["-c", "command -v chromium || command -v chromium-browser"]).toString().trim();

let browser;

before(async () => {
  browser = await chromium.launch({
    executablePath: chromiumPath,
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync"],
  });
});

after(async () => {
  await browser?.close();
});

async function openPage() {
  const context = await browser.newContext({ acceptDownloads: true });
  const page = await context.newPage();
  const requests = [];
  page.on("request", (request) => requests.push(request.url()));
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  await page.goto(pathToFileURL(pagePath).href);
  await page.getByText("The data is the Social Security Administration").waitFor();
  return { context, page, requests, errors };
}

// Finds in the text given (a file's path, or text to paste); the table's
// rows and the marks, once the status says what was found.
async function findIn(page, { file, text, all = false }) {
  await page.locator("#find-status").evaluate((status) => { status.textContent = ""; });
  if (file !== undefined) await page.getByLabel("Text file").setInputFiles(file);
  else {
    await page.getByLabel("Text file").setInputFiles([]);
    await page.getByLabel("Text", { exact: true }).fill(text);
  }
  await page.getByLabel("Hide all nine digits").setChecked(all);
  await page.getByRole("button", { name: "Find", exact: true }).click();
  await page.locator("#find-status").filter({ hasText: "found" }).waitFor();
  const rows = await page.locator("#finds tbody tr").evaluateAll((trs) =>
    trs.map((tr) => [...tr.cells].map((td) => td.textContent)));
  const marks = await page.locator("#found-text mark").evaluateAll((ms) =>
    ms.map((m) => [m.textContent, m.className]));
  const shown = await page.locator("#found-text").textContent();
  return { rows, marks, shown, status: await page.locator("#find-status").textContent() };
}

async function download(page) {
  const [saved] = await Promise.all([page.waitForEvent("download"),
                                     page.getByRole("button", { name: "Download the redacted text" }).click()]);
  return { name: saved.suggestedFilename(), bytes: readFileSync(await saved.path()) };
}

// The vectors' byte offsets, in order.
function wantOffsets(name) {
  const [, ...lines] = readFileSync(join(finds, `${name}.tsv`), "utf8").split("\n").filter((l) => l !== "");
  return lines.map((line) => Number(line.split("\t")[1]));
}

// The vectors' rows as the page's table lists them.
function wantRows(name) {
  const [, ...lines] = readFileSync(join(finds, `${name}.tsv`), "utf8").split("\n").filter((l) => l !== "");
  return lines.map((line) => {
    const [row, , text, , today, , , score, words] = line.split("\t");
    return [row, text, today, score, words.split(",").filter(Boolean).join(", ")];
  });
}

test("each vector's text, opened and pasted: its finds listed and marked, its download the redacted vector", async () => {
  const { context, page, requests, errors } = await openPage();
  for (const name of names) {
    const path = join(finds, `${name}.txt`);
    const bytes = readFileSync(path);
    const redactedPath = join(finds, "redacted", `${name}.txt`);
    const redacted = readFileSync(redactedPath);
    for (const given of [{ file: path }, { text: bytes.toString("utf8") }]) {
      const got = await findIn(page, given);
      const want = wantRows(name);
      assert.deepEqual(got.rows.map((row) => row.slice(0, 5)), want, name);
      // Redacted: exactly those its redacted copy hides.
      const taken = got.rows.map((row) => row[5]);
      assert.deepEqual(taken, wantOffsets(name).map((at) => (redacted[at] !== bytes[at] ? "yes" : "no")), name);
      assert.deepEqual(got.marks.map(([t]) => t), want.map((row) => row[1]), name);
      assert.deepEqual(got.marks.map(([, kind]) => kind), taken.map((t) => (t === "yes" ? "taken" : "left")), name);
      // The text shown is the text, its line ends as the browser keeps a pasted text's.
      if (given.file !== undefined) assert.equal(got.shown, bytes.toString("utf8"), name);
      const saved = await download(page);
      if (given.file !== undefined) {
        assert.ok(saved.bytes.equals(redacted), `${name}: the download is not the redacted vector`);
        assert.equal(saved.name, `${name}.txt.redacted`);
      } else {
        // A textarea keeps LF alone: the pasted text and its copy are compared so.
        const lf = (b) => b.toString("utf8").replace(/\r\n?/g, "\n");
        assert.equal(saved.bytes.toString("utf8"), lf(redacted), name);
        assert.equal(saved.name, "redacted.txt");
      }
    }
    await findIn(page, { file: path, all: true });
    const all = await download(page);
    assert.ok(all.bytes.equals(readFileSync(join(finds, "redacted", `${name}.all.txt`))),
              `${name}: the download with all nine digits hidden is not the .all vector`);
  }
  assert.deepEqual(errors, []);
  assert.deepEqual(requests.filter((url) => !url.startsWith("file:") && !url.startsWith("blob:")), []);
  await context.close();
});

test("the status counts the finds and those redacted; a text with none says so", async () => {
  const { context, page } = await openPage();
  const got = await findIn(page, { text: "SSN 001-01-0002, phone 002-02-0003, and 078-05-1120" });
  assert.equal(got.status, "3 found, 1 of them taken for numbers and redacted.");
  assert.deepEqual(got.rows, [["1", "001-01-0002", "issued", "5", "ssn", "yes"],
                              ["1", "002-02-0003", "issued", "-2", "phone", "no"],
                              ["1", "078-05-1120", "misused", "1", "", "no"]]);
  const none = await findIn(page, { text: "no number here, 12-3456789" });
  assert.equal(none.status, "0 found, 0 of them taken for numbers and redacted.");
  assert.deepEqual(none.rows, []);
  assert.equal((await download(page)).bytes.toString(), "no number here, 12-3456789");
  await context.close();
});
