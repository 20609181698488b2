// vek in JavaScript: libvek's answers, as vekscan's rows give them, from the
// page's WebAssembly engine with the shipped data built in.

import createEngine from "./engine.js";

/** @typedef {import("./index.d.ts").Answer} Answer */

let enginePromise;
const engine = () => (enginePromise ??= createEngine());

// A field's texts by their keys: keys from low in a plain array, the others
// in a Map with a direct-mapped table in front of it. get gives undefined
// for a key not yet known.
class TextCache {
  static #bits = 14;
  #low;
  #dense;
  #keys = new Int32Array(1 << TextCache.#bits);
  #texts = new Array(1 << TextCache.#bits).fill(undefined);
  #all = new Map();

  constructor(low, count) {
    this.#low = low;
    this.#dense = new Array(count).fill(undefined);
  }

  get(key) {
    const at = key - this.#low;
    if (at >= 0 && at < this.#dense.length) return this.#dense[at];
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
    const at = key - this.#low;
    if (at >= 0 && at < this.#dense.length) this.#dense[at] = text;
    else this.#all.set(key, text);
  }
}

// Texts checked in one call into the engine: a bound on the memory a long
// array takes there.
const kChunk = 8192;

const encoder = new TextEncoder();

// A Uint8Array's bytes, from its own storage: the getters of TypedArray's
// prototype, taken here once, read what the array holds, where a length or
// subarray of its own (a subclass's) could say anything.
const typedArray = Object.getPrototypeOf(Uint8Array.prototype);
const uncurry = (get) => Function.prototype.call.bind(get);
const getterOf = (name) => uncurry(Object.getOwnPropertyDescriptor(typedArray, name).get);
const kindOf = getterOf(Symbol.toStringTag);
const bufferOf = getterOf("buffer");
const offsetOf = getterOf("byteOffset");
const sizeOf = getterOf("byteLength");
const Bytes = Uint8Array;

// Whether value is a Uint8Array, a subclass's or another realm's too: by
// its kind, which it cannot change.
const isBytes = (value) => kindOf(value) === "Uint8Array";

// A plain view of a Uint8Array's first bytes, at most most of them.
function viewOf(bytes, most = Infinity) {
  const size = Math.min(sizeOf(bytes), most);
  return size === 0 ? new Bytes(0) : new Bytes(bufferOf(bytes), offsetOf(bytes), size);
}

// The fields of an answer that are vekscan's, by the names of its row's
// columns.
const kFields = ["verdict", "reasons", "area", "group", "serial", "place", "years", "today",
                 "issued_after", "issued_by"];

const kPlace = kFields.indexOf("place");

// How the engine's web_check_texts packs an answer's keys, as its
// web_layout describes it: how many int32 words an answer has, and for each
// field of kFields the word its key lies in, the shift and mask that take
// it out and the offset added to it, and the keys it takes (from the offset,
// count of them; 0 when too many to list).
let layout = null;
function layoutOf(e) {
  if (layout !== null) return layout;
  const { words, fields } = JSON.parse(e.UTF8ToString(e._web_layout()));
  const packing = kFields.map((name) => {
    const field = fields.find((f) => f.name === name);
    if (field === undefined) throw new Error(`vek: the engine packs no ${name}`);
    return field;
  });
  const column = (key) => Int32Array.from(packing, (field) => field[key]);
  layout = {
    words, word: column("word"), shift: column("shift"), mask: column("mask"),
    offset: column("offset"), count: column("count"),
  };
  return layout;
}

// Field f's key, from an answer's words at keys[at...].
function fieldKey(keys, at, f) {
  return ((keys[at + layout.word[f]] >>> layout.shift[f]) & layout.mask[f]) + layout.offset[f];
}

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
  // Each file read once, as a plain view of its bytes.
  const given = Object.entries(files ?? {}).map(([name, bytes]) => {
    if (name === "" || name === "." || name === ".." || name.includes("/")) {
      throw new TypeError(`open: ${JSON.stringify(name)} is not a file name`);
    }
    if (!isBytes(bytes)) throw new TypeError(`open: ${name} must be a Uint8Array`);
    return [name, viewOf(bytes)];
  });
  const e = await engine();
  let dir = "/data";
  if (files !== undefined) {
    // A folder of their own, and vek_open in it, so that vek's messages
    // name the files as vek's do.
    dir = `/given/${++opened}`;
    e.FS.mkdirTree(dir);
    for (const [name, bytes] of given) e.FS.writeFile(`${dir}/${name}`, bytes);
  }
  let set;
  e.FS.chdir(dir);
  try {
    set = withBytes(e, new Uint8Array(1), (at) => e._web_open_at(at));
  } finally {
    e.FS.chdir("/");
    // vek_open has read them whole.
    if (files !== undefined) {
      for (const [name] of given) e.FS.unlink(`${dir}/${name}`);
      e.FS.rmdir(dir);
    }
  }
  if (set === 0) throw new Error(e.UTF8ToString(e._web_message()));
  return new Data(e, set);
}

// The bytes in the engine's memory, for the length of a call.
function withBytes(e, bytes, use) {
  const at = e._malloc(Math.max(bytes.length, 1));
  if (at === 0) throw new Error("vek: out of memory");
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
    // The fields that take a few keys each (the verdict, the reasons' bits,
    // the area, group and serial, today) in an array of them.
    const { offset, count } = layoutOf(e);
    this.#texts = kFields.map((_, f) => new TextCache(offset[f], count[f]));
    // Key 0 is no place: the engine names only the answers with one.
    this.#texts[kPlace].set(0, null);
    this.#date = e.UTF8ToString(e._web_data_date(set));
  }

  /** The date of the data's list, as `vek_data_date` gives it: `"20110624"`. */
  get date() {
    this.#open();
    return this.#date;
  }

  /**
   * Checks one text as vekscan checks a line: a plain object, frozen.
   * @param {string | Uint8Array} text
   * @returns {Answer}
   */
  check(text) {
    if (typeof text !== "string" && !isBytes(text)) {
      throw new TypeError(`check: a string or Uint8Array is needed, not ${describe(text)}`);
    }
    return Object.freeze(this.checkAll([text])[0].toJSON());
  }

  /**
   * Checks each text, in order: answers whose fields are getters.
   * @param {Iterable<string | Uint8Array>} texts
   * @returns {BatchAnswer[]}
   */
  checkAll(texts) {
    if (typeof texts === "string" || texts == null || typeof texts[Symbol.iterator] !== "function") {
      throw new TypeError(`checkAll: an array of texts is needed, not ${describe(texts)}`);
    }
    this.#open();
    const all = Array.isArray(texts) ? texts : Array.from(texts);
    // The keys of all the answers in one array, which they share.
    const width = layout.words;
    const keys = new Int32Array(all.length * width);
    const source = { keys, texts: this.#texts, learn: (key, f) => this.#learn(keys, key, f, false) };
    const answers = new Array(all.length);
    for (let from = 0; from < all.length; from += kChunk) {
      const to = Math.min(from + kChunk, all.length);
      this.#checkChunk(all, from, to, keys);
      for (let k = from; k < to; k++) answers[k] = new BatchAnswer(source, k * width);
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

  // The keys of the answers of texts from up to to, into keys, and the
  // places of those answers learnt now, while the data set is open: a
  // place's key points into it. The engine names the first answer with each
  // place, and only those are looked at. The other texts are learnt when read.
  #checkChunk(all, from, to, keys) {
    const e = this.#engine;
    const count = to - from;
    const width = layout.words;
    const checked = e._web_text_bytes_checked();
    // Each text read once, and its bytes' length from their storage: what
    // the room is made for is what is put there.
    const chunk = new Array(count);
    let room = 0;
    let plain = true;
    for (let k = from; k < to; k++) {
      const text = all[k];
      if (typeof text === "string") {
        const length = text.length;
        plain &&= length <= checked;
        room += Math.min(length, checked) * 3;
        chunk[k - from] = text;
      } else if (isBytes(text)) {
        const bytes = viewOf(text, checked);
        plain = false;
        room += bytes.length;
        chunk[k - from] = bytes;
      } else {
        throw new TypeError(`checkAll: text ${k} is ${describe(text)}, not a string or Uint8Array`);
      }
    }
    const blocks = [];
    const allocate = (size) => {
      const at = e._malloc(size);
      if (at === 0) throw new Error("vek: out of memory");
      blocks.push(at);
      return at;
    };
    let firsts;
    try {
      const textsAt = allocate(Math.max(room, 1));
      const lengthsAt = allocate(count * 4);
      const keysAt = allocate(count * width * 4);
      const firstsAt = allocate(e._web_places_most() * 4);
      this.#put(chunk, plain, textsAt, lengthsAt);
      const placeCount = e._web_check_texts(this.#set, textsAt, lengthsAt, count, keysAt, firstsAt);
      keys.set(e.HEAP32.subarray(keysAt >> 2, (keysAt >> 2) + count * width), from * width);
      firsts = e.HEAP32.slice(firstsAt >> 2, (firstsAt >> 2) + placeCount);
    } finally {
      for (const at of blocks) e._free(at);
    }
    const places = this.#texts[kPlace];
    for (const first of firsts) {
      const key = (from + first) * width;
      if (places.get(fieldKey(keys, key, kPlace)) === undefined) this.#learn(keys, key, kPlace, true);
    }
  }

  // The texts, one after another at textsAt, and their lengths in bytes at
  // lengthsAt: each string's first bytes, as many as vekscan checks of a line
  // (the engine stops at a NUL, as vek does), and each view's bytes. plain
  // when they are all strings no longer than that.
  #put(texts, plain, textsAt, lengthsAt) {
    const e = this.#engine;
    const checked = e._web_text_bytes_checked();
    // Short ASCII strings, as most are, a unit a byte: no string or view is
    // made for them, which the collector would have to pass over.
    if (plain && putAscii(e.HEAPU8, e.HEAP32, texts, textsAt, lengthsAt)) return;
    const heap = e.HEAPU8;
    const lengths = e.HEAP32;
    let end = textsAt;
    for (let k = 0, at = lengthsAt >> 2; k < texts.length; k++) {
      const text = texts[k];
      const start = end;
      if (typeof text === "string") {
        const length = Math.min(text.length, checked);
        end += encoder.encodeInto(length < text.length ? text.slice(0, length) : text,
                                  heap.subarray(end, end + 3 * length)).written;
      } else {
        heap.set(text, end);
        end += text.length;
      }
      lengths[at++] = end - start;
    }
  }

  // The texts of the fields of the answer whose keys start at key, from the
  // engine's row for it; returns field f's. Its place only withPlace, while
  // the data set is open.
  #learn(keys, key, f, withPlace) {
    const e = this.#engine;
    const width = layout.words;
    const rowAt = e._malloc(width * 4);
    if (rowAt === 0) throw new Error("vek: out of memory");
    let row;
    try {
      e.HEAP32.set(keys.subarray(key, key + width), rowAt >> 2);
      if (!withPlace) e.HEAP32[(rowAt >> 2) + layout.word[kPlace]] = 0;
      const line = e.UTF8ToString(e._web_row(rowAt));
      if (line === "") throw new Error("vek: out of memory");
      row = JSON.parse(line);
    } finally {
      e._free(rowAt);
    }
    // The reasons are shared by the answers that have them, as they are.
    Object.freeze(row.reasons);
    for (let g = 0; g < kFields.length; g++) {
      if (withPlace || g !== kPlace) this.#texts[g].set(fieldKey(keys, key, g), row[kFields[g]]);
    }
    return row[kFields[f]];
  }
}

// An answer of checkAll: where its keys lie among those of its call, and
// each field's text looked up by its key when read, so that a million
// answers are a million small objects that the collector copies quickly.
// Its fields are getters alone: none can be changed.
class BatchAnswer {
  #source;
  #at;

  constructor(source, at) {
    this.#source = source;
    this.#at = at;
  }

  #text(f) {
    const source = this.#source;
    const text = source.texts[f].get(fieldKey(source.keys, this.#at, f));
    return text !== undefined ? text : source.learn(this.#at, f);
  }

  get verdict() { return this.#text(0); }
  get reasons() { return this.#text(1); }
  get area() { return this.#text(2); }
  get group() { return this.#text(3); }
  get serial() { return this.#text(4); }
  get number() {
    const area = this.#text(2);
    return area === null ? null : `${area}-${this.#text(3)}-${this.#text(4)}`;
  }
  get place() { return this.#text(5); }
  get years() { return this.#text(6); }
  get today() { return this.#text(7); }
  get issued_after() { return this.#text(8); }
  get issued_by() { return this.#text(9); }

  /** The fields as a plain object, as `check` gives them: what JSON.stringify writes. */
  toJSON() {
    return {
      verdict: this.verdict, reasons: this.reasons, area: this.area, group: this.group,
      serial: this.serial, number: this.number, place: this.place, years: this.years,
      today: this.today, issued_after: this.issued_after, issued_by: this.issued_by,
    };
  }

  // Node's console.log and util.inspect show the fields.
  [Symbol.for("nodejs.util.inspect.custom")]() {
    return this.toJSON();
  }
}

// The strings, each a unit a byte, at textsAt, and their lengths at
// lengthsAt; false, at the first unit above 0x7f, for them to be encoded as
// UTF-8 instead.
function putAscii(heap, lengths, texts, textsAt, lengthsAt) {
  let end = textsAt;
  for (let k = 0, at = lengthsAt >> 2; k < texts.length; k++) {
    const text = texts[k];
    const length = text.length;
    for (let i = 0; i < length; i++) {
      const unit = text.charCodeAt(i);
      if (unit > 0x7f) return false;
      heap[end + i] = unit;
    }
    end += length;
    lengths[at++] = length;
  }
  return true;
}

function describe(value) {
  if (value === null) return "null";
  if (Array.isArray(value)) return "an array";
  return typeof value === "object" ? `a ${value.constructor?.name ?? "object"}` : `a ${typeof value}`;
}
