// The page: the forms, the answers, the tones. All checks run in a worker
// made from the engine's code, which the page carries in itself, so that it
// works opened from a file and never asks a network for anything.
"use strict";

const $ = (id) => document.getElementById(id);
const source = $("worker-source").textContent;
const worker = new Worker(URL.createObjectURL(new Blob([source], { type: "text/javascript" })));

// By their bits; the engine counts the first five at 4-8, the rest from 19.
const kReasons = ["area", "group", "serial", "not-issued", "pocketbook", "blank", "too-few-digits",
                  "too-many-digits", "unclosed-quote"];
const kWhy = {
  area: "Its area, the first three digits, is 000 or above 728: vek takes no such area as issued.",
  group: "Its group, the middle two digits, is 00, which was never issued.",
  serial: "Its serial, the last four digits, is 0000, which was never issued.",
  "not-issued": "Its group had not yet been issued in its area by the date of the data.",
  pocketbook: "It is a \u201cpocketbook\u201d number: one used by many people to whom it does not belong.",
};
const kMonths = ["January", "February", "March", "April", "May", "June", "July", "August",
                 "September", "October", "November", "December"];

let results = null;  // the last scan's CSV rows, for the download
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
  if (m.type === "opened") showDate(m.date, m.firstList);
  else if (m.type === "checked") showAnswer(m);
  else if (m.type === "progress") showProgress(m);
  else if (m.type === "scanned") showResults(m);
  else if (m.type === "failed") $("data-date").textContent = "The data cannot be used: " + m.message;
};
worker.postMessage({ type: "open" });

function showDate(date, firstList) {
  const known = /^\d{8}$/.test(date);
  lists = { first: firstList, last: known ? Number(date) : 0 };
  const when = known ? dayOf(lists.last) : date;
  $("data-date").textContent =
    `The data is the Social Security Administration's list of ${when}. Numbers assigned ` +
    "after June 2011 were assigned at random: the high-group test does not apply to them, " +
    "so such a number may be real although it is reported not valid.";
}

$("one").addEventListener("submit", (event) => {
  event.preventDefault();
  const born = $("born").value;
  worker.postMessage({ type: "check", text: $("number").value, born: born.trim() === "" ? "" : born });
});

function reasonsOf(bits) {
  return kReasons.filter((_, k) => bits & (1 << k));
}

function showAnswer(m) {
  $("printed").textContent = m.printed.startsWith("Usage:") ? "" : m.printed;
  const reasons = reasonsOf(m.reasons);
  let why;
  if (m.verdict === 2) why = "Nine digits are needed, as in 123-45-6789: with or without dashes or spaces.";
  else if (m.verdict === 0) why = "This number could have been issued.";
  else why = "Not valid. " + reasons.map((r) => kWhy[r]).join(" ");
  $("why").textContent = why;
  const nineDigits = m.verdict !== 2;
  $("today").textContent = nineDigits ? kToday[m.today]?.(m) ?? "" : "";
  $("birth-test").textContent = nineDigits ? birthTest(m) : "";
  const alert = $("alert");
  if (reasons.includes("pocketbook")) {
    alert.textContent = "Alert: this is a \u201cpocketbook\u201d number, and is not valid.";
    alert.hidden = false;
    playAlertTones();
  } else {
    alert.hidden = true;
    alert.textContent = "";
  }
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

$("many").addEventListener("submit", async (event) => {
  event.preventDefault();
  const file = $("numbers-file").files[0];
  const bytes = file ? await file.arrayBuffer() : new TextEncoder().encode($("numbers").value).buffer;
  results = null;
  $("results").hidden = true;
  $("progress").hidden = false;
  $("progress").value = 0;
  $("scan-status").textContent = "Checking\u2026";
  worker.postMessage({ type: "scan", bytes, column: $("column").value.trim(),
                       born: $("born-column").value.trim() }, [bytes]);
});

function showProgress(m) {
  $("progress").value = m.total > 0 ? m.done / m.total : 0;
  $("scan-status").textContent = `Checking\u2026 ${m.records.toLocaleString("en-US")} so far.`;
}

function showResults(m) {
  $("progress").hidden = true;
  results = m.rows;
  const [records, valid, notValid, malformed] = m.counts;
  $("scan-status").textContent =
    `Checked ${records.toLocaleString("en-US")} records: ${valid.toLocaleString("en-US")} valid, ` +
    `${notValid.toLocaleString("en-US")} not valid, ${malformed.toLocaleString("en-US")} malformed.` +
    (m.messages ? " " + m.messages.trim().split("\n").join("; ") + "." : "");
  const bars = [["valid", valid], ["not valid", notValid], ["malformed", malformed],
                ...kReasons.map((r, k) => ["reason: " + r, m.counts[k < 5 ? 4 + k : 14 + k]]),
                ...m.todayNames.map((name, k) => ["today: " + name, m.counts[9 + k]])];
  if (m.born) {
    bars.push(["before birth: yes", m.counts[16]], ["before birth: no", m.counts[17]],
              ["birth date unreadable", m.counts[18]]);
  }
  showCounts(bars);
  showChart(bars, records);
  showFirstRows(new TextDecoder().decode(new Uint8Array(m.rows, 0, Math.min(m.rows.byteLength, 65536))));
  $("results").hidden = false;
}

function showCounts(bars) {
  const body = $("counts").tBodies[0];
  body.replaceChildren(...bars.map(([name, count]) => {
    const row = document.createElement("tr");
    const head = document.createElement("th");
    head.scope = "row";
    head.textContent = name;
    const cell = document.createElement("td");
    cell.textContent = count.toLocaleString("en-US");
    row.append(head, cell);
    return row;
  }));
}

function showChart(bars, records) {
  const svg = $("chart");
  const ns = "http://www.w3.org/2000/svg";
  const rowHeight = 22;
  const label = 150;
  svg.setAttribute("height", String(bars.length * rowHeight));
  svg.setAttribute("viewBox", `0 0 600 ${bars.length * rowHeight}`);
  const title = svg.querySelector("title");
  svg.replaceChildren(title);
  bars.forEach(([name, count], k) => {
    const y = k * rowHeight;
    const text = document.createElementNS(ns, "text");
    text.setAttribute("x", "0");
    text.setAttribute("y", String(y + 15));
    text.textContent = name;
    const bar = document.createElementNS(ns, "rect");
    bar.setAttribute("x", String(label));
    bar.setAttribute("y", String(y + 3));
    bar.setAttribute("height", "16");
    bar.setAttribute("width", String(records > 0 ? Math.round((600 - label - 80) * count / records) : 0));
    bar.setAttribute("fill", k < 3 ? ["#2a7a2a", "#a33", "#777"][k] : name.startsWith("reason") ? "#1a4d8f" : "#6b4c9a");
    const value = document.createElementNS(ns, "text");
    value.setAttribute("x", String(label + 5 + Number(bar.getAttribute("width"))));
    value.setAttribute("y", String(y + 15));
    value.textContent = count.toLocaleString("en-US");
    svg.append(text, bar, value);
  });
}

// The rows as vekscan writes CSV; only the first hundred are shown.
function parseCsvRows(text, most) {
  const rows = [];
  let row = [], field = "", quoted = false;
  for (let k = 0; k < text.length && rows.length <= most; k++) {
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

// The header as the engine writes it, then the first hundred rows.
function showFirstRows(text) {
  const [header = [], ...rows] = parseCsvRows(text, 101).slice(0, 101);
  const head = document.createElement("tr");
  for (const name of header) {
    const th = document.createElement("th");
    th.scope = "col";
    th.textContent = name;
    head.append(th);
  }
  $("rows").tHead.replaceChildren(head);
  $("rows").tBodies[0].replaceChildren(...rows.map((columns) => {
    const tr = document.createElement("tr");
    for (const value of columns) {
      const td = document.createElement("td");
      td.textContent = value;
      tr.append(td);
    }
    return tr;
  }));
}

$("download").addEventListener("click", () => {
  if (!results) return;
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([results], { type: "text/csv" }));
  link.download = "vek-results.csv";
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
});
