// vek in JavaScript: libvek's answers, as vekscan's rows give them, from the
// page's WebAssembly engine with the shipped data built in.

import createEngine from "./engine.js";

/** @typedef {import("./index.d.ts").Answer} Answer */

let enginePromise;
const engine = () => (enginePromise ??= createEngine());

// A field's texts by their keys: a Map, with a direct-mapped table in front
// of it. get gives undefined for a key not yet known.
class TextCache {
  static #bits = 14;
  #keys = new Int32Array(1 << TextCache.#bits);
  #texts = new Array(1 << TextCache.#bits).fill(undefined);
  #all = new Map();

  get(key) {
    const slot = Math.imul(key, 0x9e3779b1) >>> (32 - TextCache.#bits);
    if (this.#keys[slot] === key) {
      const text = this.#texts[slot];
      if (text !== undefined) return text;
    }
    const text = this.#all.get(key);
    if (text !== undefined) {
      this.#keys[slot] = key;
      this.#texts[slot] = text;
    }
    return text;
  }

  set(key, text) {
    this.#all.set(key, text);
  }
}

// Texts checked in one call into the engine: a bound on the memory a long
// array takes there.
const kChunk = 8192;

const encoder = new TextEncoder();

// The fields of vekscan's rows that the engine gives a key for, in the
// order of its keys.
const kFields = ["verdict", "reasons", "area", "group", "serial", "place", "years", "today",
                 "issued_after", "issued_by"];

// The engine's data sets that have been opened, numbered for their folders.
let opened = 0;

/**
 * Opens the shipped data, or with `files` the data given as bytes (each
 * file's name and its contents). A data set vek refuses rejects with an
 * Error carrying vek's message.
 *
 * @param {{ files?: Record<string, Uint8Array> }} [options]
 * @returns {Promise<Data>}
 */
export async function open(options = {}) {
  if (options === null || typeof options !== "object") throw new TypeError("open: options must be an object");
  const { files } = options;
  if (files !== undefined && (files === null || typeof files !== "object")) {
    throw new TypeError("open: files must be an object of file names and their bytes");
  }
  for (const [name, bytes] of Object.entries(files ?? {})) {
    if (name === "" || name === "." || name === ".." || name.includes("/")) {
      throw new TypeError(`open: ${JSON.stringify(name)} is not a file name`);
    }
    if (!(bytes instanceof Uint8Array)) throw new TypeError(`open: ${name} must be a Uint8Array`);
  }
  const e = await engine();
  let dir = "/data";
  if (files !== undefined) {
    // A folder of their own, and vek_open in it, so that vek's messages
    // name the files as vek's do.
    dir = `/given/${++opened}`;
    e.FS.mkdirTree(dir);
    for (const [name, bytes] of Object.entries(files)) e.FS.writeFile(`${dir}/${name}`, bytes);
  }
  let set;
  e.FS.chdir(dir);
  try {
    set = withBytes(e, new Uint8Array(1), (at) => e._web_open_at(at));
  } finally {
    e.FS.chdir("/");
    // vek_open has read them whole.
    if (files !== undefined) {
      for (const name of Object.keys(files)) e.FS.unlink(`${dir}/${name}`);
      e.FS.rmdir(dir);
    }
  }
  if (set === 0) throw new Error(e.UTF8ToString(e._web_message()));
  return new Data(e, set);
}

// The bytes in the engine's memory, for the length of a call.
function withBytes(e, bytes, use) {
  const at = e._malloc(Math.max(bytes.length, 1));
  e.HEAPU8.set(bytes, at);
  try {
    return use(at, bytes.length);
  } finally {
    e._free(at);
  }
}

/** One data set, as `open` gives it. */
class Data {
  #engine;
  #set;
  // Each field's text by its key, as the engine's rows give them.
  #texts;
  #date;

  constructor(e, set) {
    this.#engine = e;
    this.#set = set;
    this.#texts = kFields.map(() => new TextCache());
    this.#date = e.UTF8ToString(e._web_data_date(set));
  }

  /** The date of the data's list, as `vek_data_date` gives it: `"20110624"`. */
  get date() {
    this.#open();
    return this.#date;
  }

  /**
   * Checks one text as vekscan checks a line.
   * @param {string | Uint8Array} text
   * @returns {Answer}
   */
  check(text) {
    if (typeof text !== "string" && !(text instanceof Uint8Array)) {
      throw new TypeError(`check: a string or Uint8Array is needed, not ${describe(text)}`);
    }
    return this.checkAll([text])[0];
  }

  /**
   * Checks each text, in order.
   * @param {Iterable<string | Uint8Array>} texts
   * @returns {Answer[]}
   */
  checkAll(texts) {
    if (typeof texts === "string" || texts == null || typeof texts[Symbol.iterator] !== "function") {
      throw new TypeError(`checkAll: an array of texts is needed, not ${describe(texts)}`);
    }
    this.#open();
    const all = Array.isArray(texts) ? texts : Array.from(texts);
    for (let k = 0; k < all.length; k++) {
      const text = all[k];
      if (typeof text !== "string" && !(text instanceof Uint8Array)) {
        throw new TypeError(`checkAll: text ${k} is ${describe(text)}, not a string or Uint8Array`);
      }
    }
    const answers = [];
    for (let from = 0; from < all.length; from += kChunk) {
      this.#checkChunk(all.slice(from, from + kChunk), answers);
    }
    return answers;
  }

  /** Frees the data set in the engine; it checks nothing after. */
  close() {
    if (this.#set === 0) return;
    this.#engine._web_close(this.#set);
    this.#set = 0;
  }

  #open() {
    if (this.#set === 0) throw new Error("vek: this data set has been closed");
  }

  // The answers of the chunk's texts, onto answers.
  #checkChunk(chunk, answers) {
    const e = this.#engine;
    const count = chunk.length;
    const width = kFields.length;
    const textsAt = this.#put(chunk);
    const keysAt = e._malloc(count * width * 4);
    let keys;
    try {
      e._web_check_texts(this.#set, textsAt, count, keysAt);
      keys = e.HEAP32.slice(keysAt >> 2, (keysAt >> 2) + count * width);
    } finally {
      e._free(keysAt);
      e._free(textsAt);
    }
    const [verdicts, reasons, areas, groups, serials, places, years, todays, afters, bys] = this.#texts;
    const learn = (at) => this.#learn(keys, at - at % width, at % width);
    for (let k = 0, key = 0; k < count; k++, key += width) {
      const area = text(areas, keys, key + 2, learn);
      const group = text(groups, keys, key + 3, learn);
      const serial = text(serials, keys, key + 4, learn);
      const number = area === null ? null : `${area}-${group}-${serial}`;
      answers.push({
        verdict: text(verdicts, keys, key, learn),
        reasons: text(reasons, keys, key + 1, learn),
        area,
        group,
        serial,
        number,
        place: text(places, keys, key + 5, learn),
        years: text(years, keys, key + 6, learn),
        today: text(todays, keys, key + 7, learn),
        issued_after: text(afters, keys, key + 8, learn),
        issued_by: text(bys, keys, key + 9, learn),
      });
    }
  }

  // The chunk's texts in the engine's memory, each ended by a NUL: its
  // first bytes, as many as vekscan keeps of a line, up to a NUL of its own,
  // where vek stops reading.
  #put(chunk) {
    const e = this.#engine;
    const kept = e._web_text_kept();
    let room = 0;
    for (const text of chunk) {
      room += Math.min(text.length, kept) * (typeof text === "string" ? 3 : 1) + 1;
    }
    const at = e._malloc(room);
    const heap = e.HEAPU8;
    let to = at;
    for (const text of chunk) {
      if (typeof text === "string") {
        // ASCII a unit at a time; the encoder from the first other one.
        const length = Math.min(text.length, kept);
        let k = 0;
        for (let c; k < length && (c = text.charCodeAt(k)) > 0 && c < 0x80; k++) heap[to++] = c;
        if (k < length && text.charCodeAt(k) !== 0) {
          const rest = text.slice(k, length);
          const nul = rest.indexOf("\0");
          to += encoder.encodeInto(nul === -1 ? rest : rest.slice(0, nul),
                                   heap.subarray(to, to + 3 * (length - k))).written;
        }
      } else {
        const bytes = text.subarray(0, kept);
        const nul = bytes.indexOf(0);
        heap.set(nul === -1 ? bytes : bytes.subarray(0, nul), to);
        to += nul === -1 ? bytes.length : nul;
      }
      heap[to++] = 0;
    }
    return at;
  }

  // The texts of the fields of the answer whose keys start at key, from the
  // engine's row for it; returns field f's.
  #learn(keys, key, f) {
    const e = this.#engine;
    const width = kFields.length;
    const rowAt = e._malloc(width * 4);
    let row;
    try {
      e.HEAP32.set(keys.subarray(key, key + width), rowAt >> 2);
      const line = e.UTF8ToString(e._web_row(rowAt));
      if (line === "") throw new Error("vek: out of memory");
      row = JSON.parse(line);
    } finally {
      e._free(rowAt);
    }
    // The reasons are shared by the answers that have them, as they are.
    Object.freeze(row.reasons);
    for (let g = 0; g < width; g++) this.#texts[g].set(keys[key + g], row[kFields[g]]);
    return row[kFields[f]];
  }
}

// The text of the field whose key is keys[at], learnt when not yet known.
function text(cache, keys, at, learn) {
  const found = cache.get(keys[at]);
  return found !== undefined ? found : learn(at);
}

function describe(value) {
  if (value === null) return "null";
  if (Array.isArray(value)) return "an array";
  return typeof value === "object" ? `a ${value.constructor?.name ?? "object"}` : `a ${typeof value}`;
}
