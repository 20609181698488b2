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

// The engine's names: verdicts, reasons and their bits, today, before birth, counts;
// and how the scan's choice of records lays out its bits.
let names = { verdicts: [], reasons: [], reason_bits: [], today: [], before_birth: [], counts: [] };
let choices = {};
let lists = { first: 0, last: 0 };  // the first and last of SSA's lists in the data, yyyymmdd

// yyyymmdd as a month, "June 2011", or as a day, "June 24, 2011".
const monthOf = (date) => `${kMonths[Math.floor(date / 100) % 100 - 1]} ${Math.floor(date / 10000)}`;
const dayOf = (date) =>
  `${kMonths[Math.floor(date / 100) % 100 - 1]} ${date % 100}, ${Math.floor(date / 10000)}`;

// The sentence that leads an answer: what the number can be today, by the
// engine's name for it, with why. SSA's lists end in June 2011; since then
// it assigns numbers at random, so a number they never showed can be real.
const kCan = "Can be a real number";
const kCannot = "Cannot be a Social Security Number";
const kLead = {
  issued: () => [kCan, `SSA had issued its group by ${monthOf(lists.last)}.`],
  assignable: () => [kCan, `SSA may have assigned it at random since ${monthOf(lists.last)}.`],
  impossible: (a) => [kCannot, impossibleWhy(a)],
  malformed: (a) => [kCannot, kMalformedWhy[a.reasons.find((r) => r in kMalformedWhy)] ??
                              "it is not nine digits."],
  itin: () => ["An ITIN, not a Social Security Number"],
  misused: () => ["A known misused number"],
  // With no dating file, libvek's "can be" is vek's verdict of the data's date.
  unknown: (a) => a.possible
    ? [kCan, "SSA's lists show its group issued; this data cannot tell when."]
    : [kCannot, "SSA's lists do not show its group issued, and this data cannot date it."],
};
const kMalformedWhy = {
  blank: "it has no digits.",
  "too-few-digits": "it has fewer than nine digits.",
  "too-many-digits": "it has more than nine digits.",
};

// Which of its parts no Social Security Number has, from its digits where
// they are known (not in a masked row).
function impossibleWhy({ area, group, serial }) {
  if (area === "" || group === "" || serial === "") {
    return "no number is ever assigned like it: area 000 or 666, group 00, serial 0000, or an area " +
      "from 900 up outside the ITIN groups.";
  }
  if (Number(area) >= 900) {
    return `no Social Security Number has an area from 900 up, and group ${group} is not an ITIN's either.`;
  }
  const parts = [];
  if (area === "000" || area === "666") parts.push(`area ${area}`);
  if (group === "00") parts.push("group 00");
  if (serial === "0000") parts.push("serial 0000");
  return `no number is ever assigned with ${parts.join(" or ")}.`;
}

// The lead as one sentence.
function leadOf(answer) {
  const [lead, why] = kLead[answer.today]?.(answer) ?? [];
  if (lead === undefined) return "";
  return why === undefined ? lead + "." : `${lead}: ${why}`;
}

// What follows the lead: when its group was issued, or what the answer means.
const kToday = {
  impossible: () => "SSA never assigns area 000 or 666, group 00 or serial 0000; areas 900 to 999 " +
    "are not Social Security Numbers' areas at all.",
  itin: () => "The IRS issues Individual Taxpayer Identification Numbers, ITINs, in areas 900 to 999: " +
    "it is not a Social Security Number.",
  misused: () => "It is a pocketbook or advertising number, printed on a sample card or in an " +
    "advertisement: many people have used it, and it is not theirs.",
  issued: (m) => `SSA's lists show its group issued by ${monthOf(lists.last)}. ` +
    issuedWhen(m.issuedAfter, m.issuedBy),
  assignable: () => `SSA's lists never showed its group issued in its area by ${monthOf(lists.last)}: ` +
    "it can only have been assigned at random since then.",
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
    return `SSA's lists show its group first issued after ${dayOf(m.issuedAfter)}, not before this ` +
      `birth date, ${born}.`;
  }
  return `SSA's lists cannot tell whether its group had been issued before this birth date, ${born}.`;
}

worker.onmessage = (event) => {
  const m = event.data;
  if (m.type === "opened") showDate(m);
  else if (m.type === "checked") showAnswer(m);
  else if (m.type === "progress") showProgress(m);
  else if (m.type === "scanned") showResults(m);
  else if (m.type === "made") showMade(m);
  else if (m.type === "rows") showRows(m);
  else if (m.type === "found") showFound(m);
  else if (m.type === "failed") $("data-date").textContent = "The data cannot be used: " + m.message;
};
worker.postMessage({ type: "open" });

function showDate(m) {
  names = m.names;
  choices = m.choices;
  const known = /^\d{8}$/.test(m.date);
  lists = { first: m.firstList, last: known ? Number(m.date) : 0 };
  showBoxes();
  const when = known ? dayOf(lists.last) : m.date;
  $("data-date").textContent =
    `The data is the Social Security Administration's list of ${when}. Numbers assigned ` +
    "after June 2011 were assigned at random: the high-group test does not apply to them, " +
    "so such a number may be real although vek reports it not valid.";
  $("lists-heading").textContent = `SSA's lists of ${known ? monthOf(lists.last) : m.date} say`;
}

// Today's answers in the order a user reads them: those that can be real first.
const kTodayOrder = ["issued", "assignable", "unknown", "impossible", "itin", "misused", "malformed"];

// A box for each of today's answers and each verdict, all ticked, by the
// engine's names, as vekscan --only takes them. Unknown only for data with
// no dating file.
function showBoxes() {
  const box = (name, bit) => {
    const label = document.createElement("label");
    label.className = "choice";
    const input = document.createElement("input");
    input.type = "checkbox";
    input.checked = true;
    input.value = String(bit);
    input.addEventListener("change", keepInStep);
    label.append(input, " " + name);
    return label;
  };
  const today = kTodayOrder.filter((name) => names.today.includes(name) &&
                                             (name !== "unknown" || lists.first === 0));
  $("by-today").replaceChildren(...today.map((name) => box(name, choices.today + names.today.indexOf(name))));
  $("by-verdict").replaceChildren(...names.verdicts.map((name, k) => box(name, choices.verdict + k)));
}

// The records chosen, as the engine's bits.
function onlyBits() {
  const which = document.querySelector("input[name=which]:checked").value;
  const ticked = (id) => [...$(id).querySelectorAll("input:checked")]
    .reduce((bits, input) => bits | 1 << Number(input.value), 0);
  if (which === "impossible" || which === "possible") return 1 << choices[which];
  if (which === "today") return ticked("by-today");
  if (which === "verdict") return ticked("by-verdict");
  return names.verdicts.reduce((bits, _, k) => bits | 1 << (choices.verdict + k), 0);
}

// The options as they stand: the records chosen, Mask and Keep.
const rowOptions = () => ({ only: onlyBits(), mask: $("mask").checked, keep: $("keep").checked });
const sameOptions = (a, b) => a.only === b.only && a.mask === b.mask && a.keep === b.keep;

for (const input of document.querySelectorAll("input[name=which]")) {
  input.addEventListener("change", () => {
    for (const [value, id] of [["today", "by-today"], ["verdict", "by-verdict"]]) {
      $(id).hidden = document.querySelector("input[name=which]:checked").value !== value;
    }
    keepInStep();
  });
}
$("keep").addEventListener("change", () => keepInStep());
$("mask").addEventListener("change", () => keepInStep());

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

// The number's area, group and serial, for the words of its answer alone:
// a text vek reads as nine digits has those as its first nine.
function partsOf(text) {
  const digits = text.replace(/[^0-9]/g, "");
  return { area: digits.slice(0, 3), group: digits.slice(3, 5), serial: digits.slice(5, 9) };
}

function showAnswer(m) {
  const verdict = names.verdicts[m.verdict];
  const reasons = reasonsOf(m.reasons);
  const nineDigits = verdict !== "malformed";
  $("lead").textContent = leadOf({ today: m.today, possible: m.possible, verdict, reasons,
                                   ...partsOf(m.text) });
  $("today").textContent = nineDigits ? kToday[m.today]?.(m) ?? "" : "";
  $("birth-test").textContent = nineDigits ? birthTest(m) : "";
  showPrinted(verdict === "malformed" ? "" : m.printed, reasons.includes("pocketbook"));
  let why;
  if (verdict === "malformed") why = "Nine digits are needed, as ddd-dd-dddd: with or without dashes or spaces.";
  else if (verdict === "valid") why = "This number could have been issued.";
  else why = "Not valid. " + reasons.map((r) => kWhy[r] ?? "").join(" ");
  $("why").textContent = why;
  $("lists").hidden = false;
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

// Each scan has a number, and each making of its rows with a set of
// options one too, so that nothing made before is taken for what is asked.
let scanId = 0;
let asks = 0;
// The last making asked for and the last made; the rows shown are the last
// made, when it is the last asked; a download waits for the making it asked.
let asked = null;
let made = null;
let downloadWanted = 0;
// The rows shown: a page of them.
const kPageRows = 100;
let view = { from: 0, total: 0 };

$("many").addEventListener("submit", async (event) => {
  event.preventDefault();
  // The last scan's results and alert go before the file is read, so that
  // nothing of it is taken for this scan's.
  asked = made = null;
  downloadWanted = 0;
  const id = ++scanId;
  $("results").hidden = true;
  $("scan-alert").hidden = true;
  $("scan-alert").textContent = "";
  $("scan-notes").hidden = true;
  $("progress").hidden = false;
  $("progress").value = 0;
  $("scan-status").textContent = "Checking\u2026";
  const file = $("numbers-file").files[0];
  const bytes = file ? await file.arrayBuffer() : new TextEncoder().encode($("numbers").value).buffer;
  if (id !== scanId) return;
  const options = rowOptions();
  asked = { ask: ++asks, options };
  worker.postMessage({ type: "scan", id, ask: asked.ask, bytes, column: $("column").value.trim(),
                       born: $("born-column").value.trim(), encoding: file ? $("encoding").value : "utf8",
                       ...options },
                     [bytes]);
});

function showProgress(m) {
  if (m.id !== scanId || asked === null || m.ask !== asked.ask) return;
  $("progress").hidden = false;
  $("progress").value = m.total > 0 ? m.done / m.total : 0;
  if (made === null) $("scan-status").textContent = `Checking\u2026 ${m.records.toLocaleString("en-US")} so far.`;
}

const number = (n) => n.toLocaleString("en-US");

// The counts, each group under its heading, today's first: [heading, [[key, label, count]]].
function countGroups(m) {
  const count = (of, name) => m.counts[names.counts.findIndex(([o, n]) => o === of && n === name)] ?? 0;
  const records = count("records", "");
  const present = (of) => names.counts.filter(([o]) => o === of).map(([, name]) => name);
  const today = kTodayOrder.filter((name) => present("today").includes(name) &&
                                             (name !== "unknown" || count("today", name) > 0));
  const groups = [
    ["What they can be today", [
      ["possible", "can be real numbers", m.possible], ["impossible", "cannot be real numbers", records - m.possible],
      ...today.map((name) => [`today:${name}`, name, count("today", name)])]],
    [`What SSA's lists of ${monthOf(lists.last)} say`,
     present("verdict").map((name) => [`verdict:${name}`, name, count("verdict", name)])],
    ["Reasons", present("reason").map((name) => [`reason:${name}`, name, count("reason", name)])],
  ];
  if (m.born) {
    groups.push(["Birth dates", [
      ...present("before_birth").map((name) => [`before_birth:${name}`, "before birth: " + name,
                                                count("before_birth", name)]),
      ["born_unreadable", "unreadable", count("born_unreadable", "")]]]);
  }
  return { records, groups };
}

function showResults(m) {
  if (m.id !== scanId || asked === null || m.ask !== asked.ask) return;
  $("progress").hidden = true;
  if (m.problem) {
    // No rows and no download: the scan did not run through.
    $("scan-status").textContent = "";
    $("scan-alert").textContent = `The numbers were not checked: ${m.problem}.`;
    $("scan-alert").hidden = false;
    return;
  }
  const { records, groups } = countGroups(m);
  // The counts are the table's alone.
  $("scan-status").textContent = `Checked ${number(records)} records.`;
  showNotes(m.messages);
  showCounts(groups, records);
  $("results").hidden = false;
  showMade({ ...m, type: "made" });
}

// What the scan said as it went on, the rows being whole: a warning each.
function showNotes(messages) {
  const lines = messages.split("\n").filter((line) => line.trim() !== "");
  $("scan-notes").querySelector("ul").replaceChildren(...lines.map((line) => {
    const item = document.createElement("li");
    item.textContent = line;
    return item;
  }));
  $("scan-notes").hidden = lines.length === 0;
}

function showCounts(groups, records) {
  $("counts").replaceChildren($("counts").caption, ...groups.map(([heading, rows]) => {
    const body = document.createElement("tbody");
    const top = document.createElement("tr");
    const head = document.createElement("th");
    head.colSpan = 3;
    head.scope = "rowgroup";
    head.textContent = heading;
    top.append(head);
    body.append(top, ...rows.map(([key, label, count]) => {
      const row = document.createElement("tr");
      row.dataset.count = key;
      const name = document.createElement("th");
      name.scope = "row";
      name.textContent = label;
      const cell = document.createElement("td");
      cell.textContent = number(count);
      const bar = document.createElement("td");
      bar.className = "bar";
      bar.setAttribute("aria-hidden", "true");
      const fill = document.createElement("span");
      fill.style.width = `${records > 0 ? 100 * count / records : 0}%`;
      bar.append(fill);
      row.append(name, cell, bar);
      return row;
    }));
    return body;
  }));
}

// The rows made again whenever the options change: the rows shown and the
// download follow the same options.
function keepInStep() {
  if (asked === null || made === null && $("results").hidden) return;
  const options = rowOptions();
  if (!sameOptions(options, asked.options)) {
    asked = { ask: ++asks, options };
    worker.postMessage({ type: "make", id: scanId, ask: asked.ask, ...options });
  }
  const ready = made !== null && made.ask === asked.ask;
  $("rows-making").hidden = ready || asked.failed === true;
  $("rows-view").hidden = !ready;
  if (ready) $("scan-alert").hidden = true;
}

function showMade(m) {
  if (m.id !== scanId || asked === null || m.ask !== asked.ask) return;
  $("progress").hidden = true;
  if (m.problem) {
    asked.failed = true;
    $("scan-alert").textContent = (downloadWanted === m.ask ? "The download was not made: "
      : "The rows cannot be made with these options: ") + `${m.problem}.`;
    $("scan-alert").hidden = false;
    $("rows-making").hidden = true;
    $("rows-view").hidden = true;
    downloadWanted = 0;
    return;
  }
  made = { ask: m.ask, options: m.options, rows: m.rows, columns: m.columns, kept: m.kept };
  $("scan-alert").hidden = true;
  keepInStep();
  view = { from: 0, total: m.rowCount };
  askRows(0);
  if (downloadWanted === m.ask) {
    downloadWanted = 0;
    save(made.rows);
  }
}

function askRows(from) {
  worker.postMessage({ type: "rows", id: scanId, ask: made.ask, from, count: kPageRows });
}

// The columns a user reads, by the rows' names: the line, the kept
// fields, then these.
const kShownColumns = ["number", "today", "verdict", "reasons"];

// A page of rows: each opens its full answer.
function showRows(m) {
  if (m.id !== scanId || made === null || m.ask !== made.ask) return;
  if (m.problem) {
    $("scan-alert").textContent = `The rows cannot be shown: ${m.problem}.`;
    $("scan-alert").hidden = false;
    return;
  }
  view.from = m.from;
  view.total = m.total;
  const columns = made.columns;
  const ours = (name) => columns.indexOf(name, made.kept);
  const shown = [...columns.keys()].filter((k) => k < made.kept).map((k) => [k, columns[k]]);
  shown.push(...kShownColumns.map((name) => [ours(name), name]));
  const head = document.createElement("tr");
  for (const name of ["line", ...shown.map(([, name]) => name)]) {
    const th = document.createElement("th");
    th.scope = "col";
    th.textContent = name;
    head.append(th);
  }
  $("rows").tHead.replaceChildren(head);
  const line = ours("line");
  $("rows").tBodies[0].replaceChildren(...m.rows.map((values) => {
    const tr = document.createElement("tr");
    const first = document.createElement("td");
    first.className = "col-line";
    first.dataset.name = "line";
    const open = document.createElement("button");
    open.type = "button";
    open.className = "open-row";
    open.setAttribute("aria-haspopup", "dialog");
    open.setAttribute("aria-label", `Line ${values[line]}: the full answer`);
    open.textContent = values[line];
    open.addEventListener("click", () => showRow(values));
    first.append(open);
    tr.append(first, ...shown.map(([k, name]) => {
      const td = document.createElement("td");
      td.className = k < made.kept ? "col-kept" : "col-" + name;
      td.dataset.name = name;
      td.textContent = values[k];
      return td;
    }));
    return tr;
  }));
  const pages = Math.max(1, Math.ceil(m.total / kPageRows));
  const page = Math.floor(m.from / kPageRows) + 1;
  $("rows-place").textContent = m.total === 0 ? "No rows to show."
    : `Rows ${number(m.from + 1)}\u2013${number(m.from + m.rows.length)} of ${number(m.total)}.`;
  $("page-number").max = String(pages);
  $("page-number").value = String(page);
  $("page-count").textContent = `of ${number(pages)}`;
  $("first-page").disabled = $("previous-page").disabled = page === 1;
  $("next-page").disabled = $("last-page").disabled = page === pages;
}

// A row's full answer: its lead, then every field of the row.
function showRow(values) {
  const columns = made.columns;
  const field = (name) => values[columns.indexOf(name, made.kept)] ?? "";
  $("row-answer-heading").textContent = `Line ${field("line")}`;
  $("row-lead").textContent = leadOf({ today: field("today"), possible: field("possible") === "yes",
                                       verdict: field("verdict"),
                                       reasons: field("reasons").split(","), area: field("area"),
                                       group: field("group"), serial: field("serial") });
  $("row-fields").replaceChildren(...columns.flatMap((name, k) => {
    const term = document.createElement("dt");
    term.textContent = name;
    const value = document.createElement("dd");
    value.textContent = values[k];
    return [term, value];
  }));
  $("row-answer").showModal();
}
$("row-answer-close").addEventListener("click", () => $("row-answer").close());

const lastPageFrom = () => Math.max(0, Math.ceil(view.total / kPageRows) - 1) * kPageRows;
$("first-page").addEventListener("click", () => askRows(0));
$("previous-page").addEventListener("click", () => askRows(Math.max(0, view.from - kPageRows)));
$("next-page").addEventListener("click", () => askRows(Math.min(lastPageFrom(), view.from + kPageRows)));
$("last-page").addEventListener("click", () => askRows(lastPageFrom()));
$("page-number").addEventListener("change", () => {
  const page = Math.floor(Number($("page-number").value));
  if (Number.isFinite(page) && page >= 1) askRows(Math.min(lastPageFrom(), (page - 1) * kPageRows));
});

// The download, of the rows made with the options as they stand when it is
// asked for: when those are still being made, once they are.
$("download").addEventListener("click", () => {
  if (asked === null) return;
  keepInStep();
  if (made !== null && made.ask === asked.ask && sameOptions(made.options, rowOptions())) {
    save(made.rows);
    return;
  }
  if (!asked.failed) downloadWanted = asked.ask;
});

function save(rows) {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([rows], { type: "text/csv" }));
  link.download = "vek-results.csv";
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

// "Find in text": the text pasted or the file opened, searched in the
// worker; its finds marked in it and listed, and its redacted copy to download.
let findId = 0;
let redacted = null;
// The text shown with its marks: at most this many bytes of it.
const kFindShownBytes = 256 * 1024;

$("find").addEventListener("submit", async (event) => {
  event.preventDefault();
  const id = ++findId;
  redacted = null;
  $("find-results").hidden = true;
  $("find-status").textContent = "Finding\u2026";
  const file = $("find-file").files[0];
  const bytes = file ? await file.arrayBuffer() : new TextEncoder().encode($("find-text").value).buffer;
  if (id !== findId) return;
  worker.postMessage({ type: "find", id, bytes, all: $("redact-all").checked }, [bytes]);
});

function findTitle(f) {
  const words = f.words.length > 0 ? `, after ${f.words.join(", ")}` : "";
  return `${f.today}, score ${f.score}${words}: ${f.taken ? "redacted" : "left as it is"}`;
}

function showFound(m) {
  if (m.id !== findId) return;
  if (m.problem !== "") {
    $("find-status").textContent = `The text cannot be searched: ${m.problem}.`;
    return;
  }
  const file = $("find-file").files[0];
  redacted = { bytes: m.redacted, name: file ? `${file.name}.redacted` : "redacted.txt" };
  const input = new Uint8Array(m.bytes);
  const shown = Math.min(input.length, kFindShownBytes);
  const decoder = new TextDecoder();
  // The text between finds, decoded a piece at a time: a find is ASCII, so
  // no character is cut.
  const text = $("found-text");
  text.replaceChildren();
  let at = 0;
  for (const f of m.finds) {
    if (f.offset + f.length > shown) break;
    text.append(decoder.decode(input.subarray(at, f.offset)));
    const mark = document.createElement("mark");
    mark.className = f.taken ? "taken" : "left";
    mark.title = findTitle(f);
    mark.textContent = f.text;
    text.append(mark);
    at = f.offset + f.length;
  }
  text.append(decoder.decode(input.subarray(at, shown)));
  if (shown < input.length) text.append("\n\u2026");
  const body = $("finds").tBodies[0];
  body.replaceChildren();
  for (const f of m.finds) {
    const row = body.insertRow();
    for (const value of [f.line, f.text, f.today, f.score, f.words.join(", "), f.taken ? "yes" : "no"]) {
      row.insertCell().textContent = String(value);
    }
  }
  const more = m.count > m.finds.length ? ` (the first ${number(m.finds.length)} listed)` : "";
  const cut = shown < input.length ? ` The first ${number(shown)} bytes of the text are shown; the download holds all of it.` : "";
  $("find-status").textContent =
    `${number(m.count)} found${more}, ${number(m.taken)} of them taken for numbers and redacted.${cut}`;
  $("find-results").hidden = false;
}

$("find-download").addEventListener("click", () => {
  if (redacted === null) return;
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([redacted.bytes], { type: "text/plain" }));
  link.download = redacted.name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
});
