// The page: the forms, the answers, the tones. All checks run in a worker
// made from the engine's code, which the page carries in itself, so that it
// works opened from a file and never asks a network for anything.
"use strict";

const $ = (id) => document.getElementById(id);
const source = $("worker-source").textContent;
const worker = new Worker(URL.createObjectURL(new Blob([source], { type: "text/javascript" })));

// What each of the engine's reasons means.
const kWhy = {
  area: "Its area, the first three digits, is 000 or above 728: vek takes no such area as issued.",
  group: "Its group, the middle two digits, is 00, which was never issued.",
  serial: "Its serial, the last four digits, is 0000, which was never issued.",
  "not-issued": "Its group had not yet been issued in its area by the date of the data.",
  pocketbook: "It is a \u201cpocketbook\u201d number: one used by many people to whom it does not belong.",
};
const kMonths = ["January", "February", "March", "April", "May", "June", "July", "August",
                 "September", "October", "November", "December"];

// The last scan's CSV rows, for the download, and the download's options
// they were made with; the download being made again with others.
let results = null;
let making = null;
// The engine's names: verdicts, reasons and their bits, today, before birth, counts.
let names = { verdicts: [], reasons: [], reason_bits: [], today: [], before_birth: [], counts: [] };
let lists = { first: 0, last: 0 };  // the first and last of SSA's lists in the data, yyyymmdd

// yyyymmdd as a month, "June 2011", or as a day, "June 24, 2011".
const monthOf = (date) => `${kMonths[Math.floor(date / 100) % 100 - 1]} ${Math.floor(date / 10000)}`;
const dayOf = (date) =>
  `${kMonths[Math.floor(date / 100) % 100 - 1]} ${date % 100}, ${Math.floor(date / 10000)}`;

// What a number can be today, by the engine's name for it; nothing more for
// one that is not nine digits. SSA's lists end in June 2011: since then it
// assigns numbers at random, so vek's verdict is not the whole answer.
const kToday = {
  impossible: () => "No Social Security Number is ever assigned like this one: area 000 or 666, " +
    "group 00, serial 0000, or an area from 900 up outside the ITIN groups.",
  itin: () => "This is an IRS ITIN, not a Social Security Number.",
  misused: () => "It is a pocketbook or advertising number, printed on a sample card or in an " +
    "advertisement: many people have used it, and it is not theirs.",
  issued: (m) => `SSA's lists show its group issued by ${monthOf(lists.last)}. ` +
    issuedWhen(m.issuedAfter, m.issuedBy),
  assignable: () => "SSA's lists never showed its group issued in its area: it can only have " +
    `been assigned at random, after ${monthOf(lists.last)}.`,
  unknown: () => "The data cannot tell whether its group was issued: it has no dating file.",
};

// When the group was issued: after the last list that did not show it, and
// wholly by the first that showed a later group; 0 when no list was so.
function issuedWhen(after, by) {
  const first = `SSA's first list, of ${monthOf(lists.first)}`;
  const last = `SSA's last list, of ${monthOf(lists.last)}`;
  if (after === 0 && by === 0) return `Its group was being issued at ${first}, and still at ${last}.`;
  if (after === 0 && by === lists.first) return `Its whole group had been issued by ${first}.`;
  if (after === 0) {
    return `Its group was being issued at ${first}, and had been wholly issued by ${monthOf(by)}.`;
  }
  if (by === 0) {
    return `Its group was first issued after ${monthOf(after)}, and was still being issued at ${last}.`;
  }
  if (monthOf(after) === monthOf(by)) return `Its group was issued in ${monthOf(by)}.`;
  return `Its group was issued between ${monthOf(after)} and ${monthOf(by)}.`;
}

// The birth-date test, as vekscan --born makes it.
function birthTest(m) {
  if (!m.bornGiven) return "";
  if (m.bornUnreadable) {
    return "The birth date cannot be read: write it as 1990-07-04, 07/04/1990, 19900704 or a year, 1990.";
  }
  const born = dayOf(m.born);
  if (m.beforeBirth === "yes") {
    return `Its whole group had been issued by ${dayOf(m.issuedBy)}, before this birth date, ` +
      `${born}: a number of this group was not assigned at birth.`;
  }
  if (m.beforeBirth === "no") {
    return `SSA's lists do not show its whole group issued before this birth date, ${born}.`;
  }
  return `The birth date, ${born}, is tested only for a number whose group SSA's lists show issued.`;
}

worker.onmessage = (event) => {
  const m = event.data;
  if (m.type === "opened") showDate(m);
  else if (m.type === "checked") showAnswer(m);
  else if (m.type === "progress") showProgress(m);
  else if (m.type === "scanned") showResults(m);
  else if (m.type === "rows") showRows(m);
  else if (m.type === "download") saveDownload(m);
  else if (m.type === "failed") $("data-date").textContent = "The data cannot be used: " + m.message;
};
worker.postMessage({ type: "open" });

function showDate(m) {
  names = m.names;
  showOnly();
  const known = /^\d{8}$/.test(m.date);
  lists = { first: m.firstList, last: known ? Number(m.date) : 0 };
  const when = known ? dayOf(lists.last) : m.date;
  $("data-date").textContent =
    `The data is the Social Security Administration's list of ${when}. Numbers assigned ` +
    "after June 2011 were assigned at random: the high-group test does not apply to them, " +
    "so such a number may be real although it is reported not valid.";
}

// A box for each verdict, all ticked: the download's rows, as vekscan --only chooses them.
function showOnly() {
  $("only").replaceChildren($("only").querySelector("legend"), ...names.verdicts.map((verdict) => {
    const label = document.createElement("label");
    label.className = "choice";
    const box = document.createElement("input");
    box.type = "checkbox";
    box.checked = true;
    box.value = verdict;
    label.append(box, " " + verdict);
    return label;
  }));
}

// The ticked verdicts, by 1 << their number, as the engine takes them.
const onlyBits = () => [...$("only").querySelectorAll("input")]
  .reduce((bits, box, k) => bits | (box.checked ? 1 << k : 0), 0);

// The download's options as they stand: the verdicts ticked, Mask and Keep.
const downloadOptions = () => ({ only: onlyBits(), mask: $("mask").checked, keep: $("keep").checked });
const sameOptions = (a, b) => a.only === b.only && a.mask === b.mask && a.keep === b.keep;

$("one").addEventListener("submit", (event) => {
  event.preventDefault();
  const born = $("born").value;
  worker.postMessage({ type: "check", text: $("number").value, born: born.trim() === "" ? "" : born });
});

function reasonsOf(bits) {
  return names.reasons.filter((_, k) => bits & names.reason_bits[k]);
}

// The file vek's alert names, which the page explains.
const kReadme = "README.TXT";

// What vek prints, exactly. A pocketbook number's alert lines, up to the
// one that names README.TXT, are an alert, and the name opens the page's
// account of what README.TXT says.
function showPrinted(printed, pocketbook) {
  const pre = $("printed");
  const named = printed.indexOf(kReadme);
  if (!pocketbook || named < 0) {
    pre.textContent = printed;
    return;
  }
  const start = printed.length - printed.replace(/^\n+/, "").length;
  const end = printed.indexOf("\n", named) + 1 || printed.length;
  const alert = document.createElement("span");
  alert.id = "alert";
  alert.setAttribute("role", "alert");
  const open = document.createElement("button");
  open.type = "button";
  open.className = "file-name";
  open.setAttribute("aria-haspopup", "dialog");
  open.textContent = kReadme;
  open.addEventListener("click", () => $("readme").showModal());
  alert.append(printed.slice(start, named), open, printed.slice(named + kReadme.length, end));
  pre.replaceChildren(printed.slice(0, start), alert, printed.slice(end));
}

$("readme-close").addEventListener("click", () => $("readme").close());

function showAnswer(m) {
  const verdict = names.verdicts[m.verdict];
  const reasons = reasonsOf(m.reasons);
  showPrinted(verdict === "malformed" ? "" : m.printed, reasons.includes("pocketbook"));
  let why;
  if (verdict === "malformed") why = "Nine digits are needed, as ddd-dd-dddd: with or without dashes or spaces.";
  else if (verdict === "valid") why = "This number could have been issued.";
  else why = "Not valid. " + reasons.map((r) => kWhy[r] ?? "").join(" ");
  $("why").textContent = why;
  const nineDigits = verdict !== "malformed";
  $("today").textContent = nineDigits ? kToday[m.today]?.(m) ?? "" : "";
  $("birth-test").textContent = nineDigits ? birthTest(m) : "";
  if (reasons.includes("pocketbook")) playAlertTones();
}

// Two tones, 750 Hz then 500 Hz, a quarter of a second each.
function playAlertTones() {
  const Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) return;
  const audio = new Context();
  const tone = audio.createOscillator();
  const volume = audio.createGain();
  volume.gain.value = 0.2;
  const start = audio.currentTime;
  tone.frequency.setValueAtTime(750, start);
  tone.frequency.setValueAtTime(500, start + 0.25);
  tone.connect(volume);
  volume.connect(audio.destination);
  tone.start(start);
  tone.stop(start + 0.5);
  tone.onended = () => audio.close();
}

// Each scan has a number, so that rows asked for before it began are not
// taken for its own.
let scanId = 0;
// The rows shown: a page of them, from all or from the not-valid and malformed.
const kPageRows = 100;
let view = { id: 0, columns: [], from: 0, total: 0, filter: false };

$("many").addEventListener("submit", async (event) => {
  event.preventDefault();
  // The last scan's results and alert go before the file is read, so that
  // nothing of it is taken for this scan's.
  results = null;
  making = null;
  const id = ++scanId;
  $("results").hidden = true;
  $("scan-alert").hidden = true;
  $("scan-alert").textContent = "";
  $("progress").hidden = false;
  $("progress").value = 0;
  $("scan-status").textContent = "Checking\u2026";
  const file = $("numbers-file").files[0];
  const bytes = file ? await file.arrayBuffer() : new TextEncoder().encode($("numbers").value).buffer;
  worker.postMessage({ type: "scan", id, bytes, column: $("column").value.trim(),
                       born: $("born-column").value.trim(), ...downloadOptions() },
                     [bytes]);
});

function showProgress(m) {
  if (m.id !== scanId) return;
  $("progress").value = m.total > 0 ? m.done / m.total : 0;
  $("scan-status").textContent = `Checking\u2026 ${m.records.toLocaleString("en-US")} so far.`;
}

const number = (n) => n.toLocaleString("en-US");

// The counts as the page labels them, with the engine's names.
const kCountLabels = {
  verdict: (name) => name, reason: (name) => "reason: " + name, today: (name) => "today: " + name,
  before_birth: (name) => "before birth: " + name, born_unreadable: () => "birth date unreadable",
};

// Counts that only a birth-date column gives.
const kBornCounts = new Set(["before_birth", "born_unreadable"]);

function showResults(m) {
  if (m.id !== scanId) return;
  $("progress").hidden = true;
  if (m.problem) {
    // No rows and no download: the scan did not run through.
    $("scan-status").textContent = "";
    $("scan-alert").textContent = `The numbers were not checked: ${m.problem}.`;
    $("scan-alert").hidden = false;
    return;
  }
  results = { rows: m.rows, options: m.options };
  const count = (of, name) => m.counts[names.counts.findIndex(([o, n]) => o === of && n === name)];
  const records = count("records", "");
  $("scan-status").textContent =
    `Checked ${number(records)} records: ` +
    names.verdicts.map((v) => `${number(count("verdict", v))} ${v}`).join(", ") + "." +
    (m.messages ? " " + m.messages.trim().split("\n").join("; ") + "." : "");
  const bars = names.counts
    .map(([of, name], k) => [of, kCountLabels[of]?.(name), m.counts[k]])
    .filter(([of, label]) => label !== undefined && (m.born || !kBornCounts.has(of)));
  showCounts(bars);
  $("results").hidden = false;
  chart = { bars, records, width: 0 };
  showChart();
  view = { id: m.id, columns: m.columns, from: 0, total: m.rowCount, filter: false };
  $("only-bad").checked = false;
  askRows(0);
}

function showCounts(bars) {
  const body = $("counts").tBodies[0];
  body.replaceChildren(...bars.map(([, name, count]) => {
    const row = document.createElement("tr");
    const head = document.createElement("th");
    head.scope = "row";
    head.textContent = name;
    const cell = document.createElement("td");
    cell.textContent = number(count);
    row.append(head, cell);
    return row;
  }));
}

// The chart, drawn at its box's width in CSS pixels, so that its text is
// the size the style gives on any screen; drawn again when the box changes.
let chart = { bars: [], records: 0, width: 0 };
const kBarColors = { verdict: ["#2a7a2a", "#a33", "#777"], reason: "#1a4d8f" };

function showChart() {
  const svg = $("chart");
  const width = Math.floor(svg.parentElement.clientWidth);
  if (width === 0 || width === chart.width) return;
  chart.width = width;
  const ns = "http://www.w3.org/2000/svg";
  const rowHeight = 22;
  const height = chart.bars.length * rowHeight;
  svg.setAttribute("width", String(width));
  svg.setAttribute("height", String(height));
  svg.setAttribute("viewBox", `0 0 ${width} ${height}`);
  svg.replaceChildren(svg.querySelector("title"));
  const text = (x, y, words) => {
    const t = document.createElementNS(ns, "text");
    t.setAttribute("x", String(x));
    t.setAttribute("y", String(y));
    t.textContent = words;
    svg.append(t);
    return t;
  };
  const labels = chart.bars.map(([, name], k) => text(0, k * rowHeight + 15, name));
  const label = Math.ceil(Math.max(0, ...labels.map((t) => t.getComputedTextLength()))) + 8;
  chart.bars.forEach(([of, , count], k) => {
    const value = text(0, k * rowHeight + 15, number(count));
    const room = Math.max(0, width - label - Math.ceil(value.getComputedTextLength()) - 10);
    const bar = document.createElementNS(ns, "rect");
    const length = chart.records > 0 ? Math.round(room * count / chart.records) : 0;
    bar.setAttribute("x", String(label));
    bar.setAttribute("y", String(k * rowHeight + 3));
    bar.setAttribute("height", "16");
    bar.setAttribute("width", String(length));
    const colors = kBarColors[of] ?? "#6b4c9a";
    bar.setAttribute("fill", Array.isArray(colors) ? colors[k] ?? "#777" : colors);
    value.setAttribute("x", String(label + length + 5));
    svg.append(bar);
  });
}
new ResizeObserver(() => { if (!$("results").hidden) showChart(); }).observe($("results"));

function askRows(from) {
  worker.postMessage({ type: "rows", id: view.id, from, count: kPageRows, filter: view.filter });
}

// A page of rows, under the engine's names of their columns.
function showRows(m) {
  if (m.id !== view.id || m.filter !== view.filter) return;
  if (m.problem) {
    $("scan-alert").textContent = `The rows cannot be shown: ${m.problem}.`;
    $("scan-alert").hidden = false;
    return;
  }
  view.from = m.from;
  view.total = m.total;
  const head = document.createElement("tr");
  for (const name of view.columns) {
    const th = document.createElement("th");
    th.scope = "col";
    th.textContent = name;
    head.append(th);
  }
  $("rows").tHead.replaceChildren(head);
  $("rows").tBodies[0].replaceChildren(...m.rows.map((values) => {
    const tr = document.createElement("tr");
    values.forEach((value, k) => {
      const td = document.createElement("td");
      td.className = "col-" + view.columns[k];
      td.textContent = value;
      tr.append(td);
    });
    return tr;
  }));
  const pages = Math.max(1, Math.ceil(m.total / kPageRows));
  const page = Math.floor(m.from / kPageRows) + 1;
  $("rows-place").textContent = m.total === 0 ? "No rows to show."
    : `Rows ${number(m.from + 1)}\u2013${number(m.from + m.rows.length)} of ${number(m.total)}` +
      (view.filter ? " not-valid or malformed." : ".");
  $("page-number").max = String(pages);
  $("page-number").value = String(page);
  $("page-count").textContent = `of ${number(pages)}`;
  $("first-page").disabled = $("previous-page").disabled = page === 1;
  $("next-page").disabled = $("last-page").disabled = page === pages;
}

const lastPageFrom = () => Math.max(0, Math.ceil(view.total / kPageRows) - 1) * kPageRows;
$("first-page").addEventListener("click", () => askRows(0));
$("previous-page").addEventListener("click", () => askRows(Math.max(0, view.from - kPageRows)));
$("next-page").addEventListener("click", () => askRows(Math.min(lastPageFrom(), view.from + kPageRows)));
$("last-page").addEventListener("click", () => askRows(lastPageFrom()));
$("page-number").addEventListener("change", () => {
  const page = Math.floor(Number($("page-number").value));
  if (Number.isFinite(page) && page >= 1) askRows(Math.min(lastPageFrom(), (page - 1) * kPageRows));
});
$("only-bad").addEventListener("change", () => {
  view.filter = $("only-bad").checked;
  askRows(0);
});

// The download, made with the options as they stand when it is asked for:
// when they are not those of the rows at hand, the rows are made again.
let asks = 0;
$("download").addEventListener("click", () => {
  if (!results) return;
  const options = downloadOptions();
  if (sameOptions(options, results.options)) {
    save(results.rows);
    return;
  }
  if (making && sameOptions(making.options, options)) return;
  making = { ask: ++asks, options };
  worker.postMessage({ type: "download", id: scanId, ask: making.ask, ...options });
});

function saveDownload(m) {
  if (m.id !== scanId || making === null || m.ask !== making.ask) return;
  making = null;
  if (m.problem) {
    $("scan-alert").textContent = `The download was not made: ${m.problem}.`;
    $("scan-alert").hidden = false;
    return;
  }
  $("scan-alert").hidden = true;
  results = { rows: m.rows, options: m.options };
  save(m.rows);
}

function save(rows) {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([rows], { type: "text/csv" }));
  link.download = "vek-results.csv";
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}
