// vek in JavaScript: libvek's answers, as vekscan's rows give them, from the
// page's WebAssembly engine with the shipped data built in.

import createEngine from "./engine.js";
import { finding } from "./find.js";

/** @typedef {import("./index.d.ts").Answer} Answer */

// The engine, ready once the module has loaded, so that check and open's
// work need not wait.
const e = await createEngine();

/** Data that vek refuses: `file` is the file it names, `reason` what is wrong with it. */
export class DataError extends Error {
  /**
   * @param {string} message vek's message, "FILE: REASON"
   * @param {{ file: string, reason: string }} parts
   */
  constructor(message, { file, reason }) {
    super(message);
    this.name = "DataError";
    this.file = file;
    this.reason = reason;
  }
}

// vek_open's message as a DataError: libvek writes "FILE: REASON", and no
// file of vek's has a colon in its name.
function refused(message) {
  const colon = message.indexOf(": ");
  return colon < 0 ? new DataError(message, { file: "", reason: message })
                   : new DataError(message, { file: message.slice(0, colon), reason: message.slice(colon + 2) });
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

// What a value is, for a TypeError: its type, or its kind of object.
function describe(value) {
  if (value === null) return "null";
  if (Array.isArray(value)) return "array";
  if (typeof value !== "object") return typeof value;
  const kind = value.constructor?.name;
  return typeof kind === "string" && kind !== "" ? kind : "object";
}

const kText = "a string or Uint8Array";

// The fields of an answer that the engine gives a key for, by the names of
// vekscan's columns.
const kFields = ["verdict", "reasons", "area", "group", "serial", "place", "years", "today", "possible",
                 "issued_after", "issued_by"];
const [kVerdict, kReasons, kArea, kGroup, kSerial, kPlace, kYears, kToday, kPossible, kIssuedAfter,
       kIssuedBy] = kFields.map((_, f) => f);

// An answer's fields, in its order but number, which columns leave out.
const kAnswerFields = ["today", "possible", "verdict", "reasons", "area", "group", "serial", "place", "years",
                       "issued_after", "issued_by"];

// How the engine's web_check_texts packs an answer's keys, as its
// web_layout describes it: how many int32 words an answer has, and for each
// field of kFields the word its key lies in, the shift and mask that take
// it out and the offset added to it, and the keys it takes (from the offset,
// count of them; 0 when too many to list).
const layout = (() => {
  const { words, fields, the_number: theNumber, the_digits: theDigits } =
    JSON.parse(e.UTF8ToString(e._web_layout()));
  const packing = kFields.map((name) => {
    const field = fields.find((f) => f.name === name);
    if (field === undefined) throw new Error(`vek: the engine packs no ${name}`);
    return field;
  });
  const column = (key) => Int32Array.from(packing, (field) => field[key]);
  return {
    words, theNumber, theDigits, word: column("word"), shift: column("shift"), mask: column("mask"),
    offset: column("offset"), count: column("count"),
    // Where each field's key lies among web_one_keys's keys taken out.
    taken: packing.map((field) => fields.indexOf(field)),
    // The fields of many keys, by kFields, in the engine's order: the order
    // of their numbers after the keys taken out.
    numbered: fields.filter((field) => field.count === 0).map((field) => packing.indexOf(field)),
  };
})();

// The engine's buffers for one text and its answer's keys, which check
// writes and reads in place through views of their own: a check makes
// nothing in the engine to free, and no view or copy of its memory. The
// engine's memory, when it grows, detaches the views, which then have no
// length, and they are taken again.
const checked = e._web_text_bytes_checked();
const oneTextAt = e._web_one_text();
const oneTextSize = e._web_one_text_size();
const oneKeysAt = e._web_one_keys() >> 2;
if (oneTextSize < 3 * checked) throw new Error("vek: the engine's buffer for one text is too small");
let oneText = new Bytes(0);
let oneKeys = new Int32Array(0);
function viewOne() {
  oneText = new Bytes(e.HEAPU8.buffer, oneTextAt, oneTextSize);
  oneKeys = new Int32Array(e.HEAP32.buffer, oneKeysAt << 2,
                           layout.words + kFields.length + layout.numbered.length);
}
// The keys taken out, each less its offset, at oneKeys[one...]: each field's, by kFields.
const [oneVerdict, oneReasons, oneArea, oneGroup, oneSerial, onePlace, oneYears, oneToday, onePossible,
       oneIssuedAfter, oneIssuedBy] = layout.taken.map((k) => layout.words + k);
// The numbers of the fields of many keys after them (0 for a key past the
// engine's most), at oneKeys[numbered...], by kFields.
const numberedAt = kFields.map((_, f) => {
  const k = layout.numbered.indexOf(f);
  return k < 0 ? -1 : layout.words + kFields.length + k;
});
const [placeNumber, yearsNumber, afterNumber, byNumber] =
  [kPlace, kYears, kIssuedAfter, kIssuedBy].map((f) => numberedAt[f]);
if ([placeNumber, yearsNumber, afterNumber, byNumber].includes(-1)) {
  throw new Error("vek: the engine numbers other fields than the package reads");
}
const numberedMost = e._web_numbered_most();

// The engine's web_check_one, called as it is: Emscripten exports a
// function that finds it at its first call.
let checkOne = (set, length) => {
  const same = e._web_check_one(set, length);
  checkOne = e._web_check_one;
  return same;
};
// What they return when the text is its number as rows write it, byte for
// byte; and when it is its number's nine digits alone.
const { theNumber: kTheNumber, theDigits: kTheDigits } = layout;
// Its web_check_short, the same.
let checkShort = (set, length, a, b, c) => {
  const same = e._web_check_short(set, length, a, b, c);
  checkShort = e._web_check_short;
  return same;
};

// Text's first bytes in the engine's buffer for one, as #put writes a string
// among others; returns how many. A short ASCII string, as most are, a unit
// a byte.
function putOne(text) {
  if (oneText.length === 0) viewOne();
  const bytes = oneText;
  const units = text.length;
  if (units <= checked) {
    let k = 0;
    for (; k < units; k++) {
      const unit = text.charCodeAt(k);
      if (unit > 0x7f) break;
      bytes[k] = unit;
    }
    if (k === units) return units;
  }
  const length = Math.min(units, checked);
  return encoder.encodeInto(length < units ? text.slice(0, length) : text,
                            bytes.subarray(0, 3 * length)).written;
}

// A number's text, "ddd-dd-dddd", from its area's, group's and serial's
// keys taken out, made at once from its digits: joining their texts would
// make a string at each join.
const [areaOffset, groupOffset, serialOffset] = [kArea, kGroup, kSerial].map((f) => layout.offset[f]);
function numberText(areaKey, groupKey, serialKey) {
  const area = areaKey + areaOffset, group = groupKey + groupOffset, serial = serialKey + serialOffset;
  const tens = (area / 10) | 0, serialTens = (serial / 10) | 0, hundreds = (serialTens / 10) | 0;
  return String.fromCharCode(48 + ((tens / 10) | 0), 48 + tens % 10, 48 + area % 10, 45,
                             48 + ((group / 10) | 0), 48 + group % 10, 45,
                             48 + ((hundreds / 10) | 0), 48 + hundreds % 10, 48 + serialTens % 10, 48 + serial % 10);
}

// Field f's key, from an answer's words at keys[at...].
function fieldKey(keys, at, f) {
  return ((keys[at + layout.word[f]] >>> layout.shift[f]) & layout.mask[f]) + layout.offset[f];
}

// A field's texts by their keys, for a field whose keys are too many to
// list: a hash table, open, that grows to stay at most half full. get gives
// undefined for a key not yet known (no text is undefined).
class TextCache {
  #shift = 32 - 6;
  #keys = new Int32Array(1 << 6);
  #texts = new Array(1 << 6).fill(undefined);
  #count = 0;

  get(key) {
    const keys = this.#keys, texts = this.#texts, mask = keys.length - 1;
    for (let slot = Math.imul(key, 0x9e3779b1) >>> this.#shift; ; slot = (slot + 1) & mask) {
      const text = texts[slot];
      if (text === undefined || keys[slot] === key) return text;
    }
  }

  set(key, text) {
    const keys = this.#keys, texts = this.#texts, mask = keys.length - 1;
    let slot = Math.imul(key, 0x9e3779b1) >>> this.#shift;
    while (texts[slot] !== undefined && keys[slot] !== key) slot = (slot + 1) & mask;
    if (texts[slot] === undefined) this.#count++;
    keys[slot] = key;
    texts[slot] = text;
    if (2 * this.#count > keys.length) this.#grow();
  }

  #grow() {
    const keys = this.#keys, texts = this.#texts;
    this.#shift--;
    this.#keys = new Int32Array(2 * keys.length);
    this.#texts = new Array(2 * keys.length).fill(undefined);
    this.#count = 0;
    for (let slot = 0; slot < keys.length; slot++) {
      if (texts[slot] !== undefined) this.set(keys[slot], texts[slot]);
    }
  }
}

// A field's codes by their keys, for a field whose keys are too many to
// list: a direct-mapped table in front of a Map. get gives -1 for a key not
// yet met.
class CodeCache {
  static #bits = 10;
  #keys = new Int32Array(1 << CodeCache.#bits);
  #codes = new Int32Array(1 << CodeCache.#bits).fill(-1);
  #all = new Map();

  get(key) {
    const slot = Math.imul(key, 0x9e3779b1) >>> (32 - CodeCache.#bits);
    if (this.#keys[slot] === key && this.#codes[slot] >= 0) return this.#codes[slot];
    const code = this.#all.get(key);
    if (code === undefined) return -1;
    this.#keys[slot] = key;
    this.#codes[slot] = code;
    return code;
  }

  set(key, code) {
    this.#all.set(key, code);
  }
}

// The engine's data sets that have been opened, numbered for their folders.
let opened = 0;

// The data set in dir, or given's files in a folder of their own.
function openIn(given) {
  let dir = "/data";
  if (given !== undefined) {
    // A folder of their own, and vek_open in it, so that vek's messages
    // name the files as vek's do.
    dir = `/given/${++opened}`;
    e.FS.mkdirTree(dir);
    for (const [name, bytes] of given) e.FS.writeFile(`${dir}/${name}`, bytes);
  }
  let set;
  e.FS.chdir(dir);
  try {
    set = withBytes(new Uint8Array(1), (at) => e._web_open_at(at));
  } finally {
    e.FS.chdir("/");
    // vek_open has read them whole.
    if (given !== undefined) {
      for (const [name] of given) e.FS.unlink(`${dir}/${name}`);
      e.FS.rmdir(dir);
    }
  }
  if (set === 0) throw refused(e.UTF8ToString(e._web_message()));
  return new Data(set);
}

/**
 * Opens the shipped data, or with `files` the data given as bytes (each
 * file's name and its contents). A data set vek refuses rejects with a
 * DataError carrying vek's message.
 *
 * @param {{ files?: Record<string, Uint8Array> }} [options]
 * @returns {Promise<Data>}
 */
export async function open(options = {}) {
  if (options === null || typeof options !== "object") {
    throw new TypeError(`open: expected an object of options, got ${describe(options)}`);
  }
  const { files } = options;
  if (files !== undefined && (files === null || typeof files !== "object")) {
    throw new TypeError(`open: expected files as an object of file names and their bytes, got ${describe(files)}`);
  }
  // Each file read once, as a plain view of its bytes.
  const given = files === undefined ? undefined : Object.entries(files).map(([name, bytes]) => {
    if (name === "" || name === "." || name === ".." || name.includes("/")) {
      throw new TypeError(`open: ${JSON.stringify(name)} is not a file name`);
    }
    if (!isBytes(bytes)) throw new TypeError(`open: expected ${name} as a Uint8Array, got ${describe(bytes)}`);
    return [name, viewOf(bytes)];
  });
  return openIn(given);
}

// The shipped data, opened at the first check.
let shipped = null;

/**
 * Checks one text on the shipped data as vekscan checks a line: a plain
 * object, frozen.
 * @param {string | Uint8Array} text
 * @returns {Answer}
 */
export function check(text) {
  if (typeof text !== "string" && !isBytes(text)) {
    throw new TypeError(`check: expected ${kText}, got ${describe(text)}`);
  }
  shipped ??= openIn(undefined);
  return shipped.check(text);
}

// The bytes in the engine's memory, for the length of a call.
function withBytes(bytes, use) {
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
  #set;
  // Each field's text by its key, as the engine's rows give them: an array
  // for a field of few keys (from its offset), a TextCache for the others.
  #texts;
  #date;

  // The same, each field's in a field of its own, for check's one answer.
  #verdicts; #reasons; #areas; #groups; #serials; #places; #years; #todays; #possibles; #issuedAfter;
  #issuedBy;
  // For a field of many keys, the texts by the numbers the engine gives
  // their keys at check, as they are learnt.
  #placeNumbered = new Array(numberedMost + 1).fill(undefined);
  #yearsNumbered = new Array(numberedMost + 1).fill(undefined);
  #afterNumbered = new Array(numberedMost + 1).fill(undefined);
  #byNumbered = new Array(numberedMost + 1).fill(undefined);

  constructor(set) {
    this.#set = set;
    this.#texts = kFields.map((_, f) => (layout.count[f] > 0 ? new Array(layout.count[f]).fill(undefined)
                                                                : new TextCache()));
    // Key 0 is no place: the engine names only the answers with one.
    this.#texts[kPlace].set(0, null);
    [this.#verdicts, this.#reasons, this.#areas, this.#groups, this.#serials, this.#places, this.#years,
     this.#todays, this.#possibles, this.#issuedAfter, this.#issuedBy] = this.#texts;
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
    let length;
    if (typeof text === "string") {
      this.#open();
      const units = text.length;
      // Most texts: 8 to 12 ASCII units, given to the engine in the call,
      // each unit a byte.
      if (units >= 8 && units <= 12) {
        const u0 = text.charCodeAt(0), u1 = text.charCodeAt(1), u2 = text.charCodeAt(2);
        const u3 = text.charCodeAt(3), u4 = text.charCodeAt(4), u5 = text.charCodeAt(5);
        const u6 = text.charCodeAt(6), u7 = text.charCodeAt(7);
        const u8 = units > 8 ? text.charCodeAt(8) : 0, u9 = units > 9 ? text.charCodeAt(9) : 0;
        const u10 = units > 10 ? text.charCodeAt(10) : 0, u11 = units > 11 ? text.charCodeAt(11) : 0;
        if ((u0 | u1 | u2 | u3 | u4 | u5 | u6 | u7 | u8 | u9 | u10 | u11) <= 0x7f) {
          const own = checkShort(this.#set, units, u0 | u1 << 8 | u2 << 16 | u3 << 24,
                                 u4 | u5 << 8 | u6 << 16 | u7 << 24, u8 | u9 << 8 | u10 << 16 | u11 << 24);
          // The text, or its nine digits with the dashes.
          return this.#answerOne(own === kTheNumber ? text : own === kTheDigits
                                 ? String.fromCharCode(u0, u1, u2, 45, u3, u4, 45, u5, u6, u7, u8) : null);
        }
      }
      length = putOne(text);
    } else if (isBytes(text)) {
      this.#open();
      const bytes = viewOf(text, checked);
      if (oneText.length === 0) viewOne();
      oneText.set(bytes);
      length = bytes.length;
    } else {
      throw new TypeError(`check: expected ${kText}, got ${describe(text)}`);
    }
    // A string that is its own number, byte for byte, is given as it.
    return this.#answerOne(checkOne(this.#set, length) === kTheNumber && typeof text === "string" ? text : null);
  }

  // The answer of the last check, number its number when given.
  #answerOne(number) {
    if (oneKeys.length === 0) viewOne();
    const keys = oneKeys;
    // Number 0, a key past the engine's most, has no text here.
    const answer = this.#oneAnswer(number, this.#placeNumbered[keys[placeNumber]],
                                   this.#yearsNumbered[keys[yearsNumber]], this.#afterNumbered[keys[afterNumber]],
                                   this.#byNumbered[keys[byNumber]]);
    return answer !== null ? answer : this.#answerLooked(number);
  }

  // The same, the texts of the fields of many keys looked up by their keys,
  // and learnt, with the answer's others, from its words when not yet known;
  // each then by its number too.
  #answerLooked(number) {
    let answer = this.#answerByKeys(number);
    if (answer === null) {
      e._web_pack_one();
      this.#learnOne(kVerdict);
      answer = this.#answerByKeys(number);
    }
    const keys = oneKeys.length === 0 ? (viewOne(), oneKeys) : oneKeys;
    for (const [numbered, at, cache, key] of [[this.#placeNumbered, placeNumber, this.#places, onePlace],
                                              [this.#yearsNumbered, yearsNumber, this.#years, oneYears],
                                              [this.#afterNumbered, afterNumber, this.#issuedAfter, oneIssuedAfter],
                                              [this.#byNumbered, byNumber, this.#issuedBy, oneIssuedBy]]) {
      if (keys[at] !== 0) numbered[keys[at]] = cache.get(keys[key]);
    }
    return answer;
  }

  #answerByKeys(number) {
    if (oneKeys.length === 0) viewOne();
    const keys = oneKeys;
    return this.#oneAnswer(number, this.#places.get(keys[onePlace]), this.#years.get(keys[oneYears]),
                           this.#issuedAfter.get(keys[oneIssuedAfter]), this.#issuedBy.get(keys[oneIssuedBy]));
  }

  // The answer whose keys are in the engine's buffer for one, with the texts
  // given of the fields of many keys, number its number when given; null
  // when a text of it is not yet known.
  #oneAnswer(number, place, years, after, by) {
    const keys = oneKeys;
    const areaKey = keys[oneArea], groupKey = keys[oneGroup];
    const verdict = this.#verdicts[keys[oneVerdict]], reasons = this.#reasons[keys[oneReasons]];
    const today = this.#todays[keys[oneToday]], possible = this.#possibles[keys[onePossible]];
    const area = this.#areas[areaKey], group = this.#groups[groupKey], serial = this.#serials[keys[oneSerial]];
    if (verdict === undefined || reasons === undefined || today === undefined || possible === undefined ||
        area === undefined || group === undefined || serial === undefined || place === undefined ||
        years === undefined || after === undefined || by === undefined) {
      return null;
    }
    return Object.freeze({
      number: number !== null ? number : area === null ? null : numberText(areaKey, groupKey, keys[oneSerial]),
      today, possible, verdict, reasons, area, group, serial, place, years, issued_after: after, issued_by: by,
    });
  }

  /**
   * Checks each text, in order: a plain object, frozen, for each; or, with
   * `columns`, each field's codes in a typed array and the names they stand for.
   * @param {Iterable<string | Uint8Array>} texts
   * @param {{ columns?: boolean }} [options]
   * @returns {Answer[] | import("./index.d.ts").Columns}
   */
  checkAll(texts, options = {}) {
    if (typeof texts === "string" || texts == null || typeof texts[Symbol.iterator] !== "function") {
      throw new TypeError(`checkAll: expected an array or iterable of texts, got ${describe(texts)}`);
    }
    if (options === null || typeof options !== "object") {
      throw new TypeError(`checkAll: expected an object of options, got ${describe(options)}`);
    }
    const { columns = false } = options;
    if (typeof columns !== "boolean") {
      throw new TypeError(`checkAll: expected columns as a boolean, got ${describe(columns)}`);
    }
    this.#open();
    const all = Array.isArray(texts) ? texts : Array.from(texts);
    return columns ? this.#columns(all) : this.#answers(all, "checkAll");
  }

  /** Frees the data set in the engine; it checks nothing after. */
  close() {
    if (this.#set === 0) return;
    e._web_close(this.#set);
    this.#set = 0;
  }

  #open() {
    if (this.#set === 0) throw new Error("vek: this data set has been closed");
  }

  #answers(all, caller) {
    const answers = new Array(all.length);
    for (let from = 0; from < all.length; from += kChunk) {
      const to = Math.min(from + kChunk, all.length);
      this.#make(this.#checkChunk(all, from, to, caller), answers, from, to);
    }
    return answers;
  }

  // The answers of all as columns: for each field a typed array of codes,
  // and the names that the codes stand for. A field of few keys has its key
  // less its offset as its code, and its names by their key; the others
  // number their names in the order they are met.
  #columns(all) {
    const { word, shift, mask, offset, count } = layout;
    const width = layout.words;
    // The fields in an answer's order.
    const codes = Object.fromEntries(kAnswerFields.map((name) => [name, null]));
    const names = { ...codes };
    // Per field of many keys: its codes by key.
    const met = kFields.map((_, f) => (count[f] > 0 ? null : new CodeCache()));
    for (const [f, name] of kFields.entries()) {
      const most = count[f] > 0 ? count[f] - 1 : 0xffffffff;
      const Kind = most <= 0xff ? Uint8Array : most <= 0xffff ? Uint16Array : Uint32Array;
      codes[name] = new Kind(all.length);
      names[name] = [];
    }
    const columns = kFields.map((name) => codes[name]);
    for (let from = 0; from < all.length; from += kChunk) {
      const to = Math.min(from + kChunk, all.length);
      const keys = this.#checkChunk(all, from, to, "checkAll");
      for (let f = 0; f < kFields.length; f++) {
        const texts = this.#texts[f];
        const column = columns[f];
        const codesOf = met[f];
        const list = names[kFields[f]];
        const w = word[f], s = shift[f], m = mask[f], o = offset[f];
        for (let k = from, at = 0; k < to; k++, at += width) {
          const key = ((keys[at + w] >>> s) & m) + o;
          if (codesOf === null) {
            const code = key - o;
            if (texts[code] === undefined) this.#learn(keys, at, f);
            column[k] = code;
          } else {
            let code = codesOf.get(key);
            if (code < 0) {
              code = list.length;
              codesOf.set(key, code);
              const text = texts.get(key);
              list.push(text !== undefined ? text : this.#learn(keys, at, f));
            }
            column[k] = code;
          }
        }
      }
    }
    // A field of few keys: its names by their codes, those met and any
    // learnt before.
    for (let f = 0; f < kFields.length; f++) {
      if (met[f] === null) names[kFields[f]] = this.#texts[f].slice();
    }
    return { length: all.length, codes, names };
  }

  // The answers of texts from up to to, at answers[from...], from their
  // keys.
  #make(keys, answers, from, to) {
    const width = layout.words;
    for (let k = from, at = 0; k < to; k++, at += width) answers[k] = this.#answerAt(keys, at);
  }

  // The answer whose keys start at keys[at]: each field's text looked up by
  // its key, and learnt from the engine the first time.
  #answerAt(keys, at) {
    const texts = this.#texts;
    const area = this.#listed(keys, at, kArea, texts[kArea]);
    const group = this.#listed(keys, at, kGroup, texts[kGroup]);
    const serial = this.#listed(keys, at, kSerial, texts[kSerial]);
    return Object.freeze({
      number: area === null ? null : numberText(fieldKey(keys, at, kArea) - areaOffset,
                                                fieldKey(keys, at, kGroup) - groupOffset,
                                                fieldKey(keys, at, kSerial) - serialOffset),
      today: this.#listed(keys, at, kToday, texts[kToday]),
      possible: this.#listed(keys, at, kPossible, texts[kPossible]),
      verdict: this.#listed(keys, at, kVerdict, texts[kVerdict]),
      reasons: this.#listed(keys, at, kReasons, texts[kReasons]),
      area, group, serial,
      place: this.#cached(keys, at, kPlace, texts[kPlace]),
      years: this.#cached(keys, at, kYears, texts[kYears]),
      issued_after: this.#cached(keys, at, kIssuedAfter, texts[kIssuedAfter]),
      issued_by: this.#cached(keys, at, kIssuedBy, texts[kIssuedBy]),
    });
  }

  // Field f's text, from an array of them by key (from its offset) or a
  // TextCache.
  #listed(keys, at, f, list) {
    const text = list[fieldKey(keys, at, f) - layout.offset[f]];
    return text !== undefined ? text : this.#learn(keys, at, f);
  }

  #cached(keys, at, f, cache) {
    const text = cache.get(fieldKey(keys, at, f));
    return text !== undefined ? text : this.#learn(keys, at, f);
  }

  // The keys of the answers of texts from up to to, from the engine.
  #checkChunk(all, from, to, caller) {
    const count = to - from;
    const width = layout.words;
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
        throw new TypeError(`${caller}: expected ${kText} at ${k}, got ${describe(text)}`);
      }
    }
    const blocks = [];
    const allocate = (size) => {
      const at = e._malloc(size);
      if (at === 0) throw new Error("vek: out of memory");
      blocks.push(at);
      return at;
    };
    try {
      const textsAt = allocate(Math.max(room, 1));
      const lengthsAt = allocate(count * 4);
      const keysAt = allocate(count * width * 4);
      // Where the engine names each place's first answer: every answer is
      // made while the set is open, so a place is learnt when first met.
      const firstsAt = allocate(e._web_places_most() * 4);
      this.#put(chunk, plain, textsAt, lengthsAt);
      e._web_check_texts(this.#set, textsAt, lengthsAt, count, keysAt, firstsAt);
      return e.HEAP32.slice(keysAt >> 2, (keysAt >> 2) + count * width);
    } finally {
      for (const at of blocks) e._free(at);
    }
  }

  // The texts, one after another at textsAt, and their lengths in bytes at
  // lengthsAt: each string's first bytes, as many as vekscan checks of a line
  // (the engine stops at a NUL, as vek does), and each view's bytes. plain
  // when they are all strings no longer than that.
  #put(texts, plain, textsAt, lengthsAt) {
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

  // The texts of the fields of the answer whose keys start at keys[at],
  // from the engine's row for it; returns field f's.
  #learn(keys, at, f) {
    // Into the engine's buffer for one answer's keys: check has read it.
    const heap = e.HEAP32;
    for (let w = 0; w < layout.words; w++) heap[oneKeysAt + w] = keys[at + w];
    return this.#learnOne(f);
  }

  // The same, of the answer whose keys are in the engine's buffer for one.
  #learnOne(f) {
    const line = e.UTF8ToString(e._web_row(oneKeysAt << 2));
    if (line === "") throw new Error("vek: out of memory");
    const row = JSON.parse(line);
    const keys = e.HEAP32;
    const at = oneKeysAt;
    // The reasons are shared by the answers that have them, as they are.
    Object.freeze(row.reasons);
    for (let g = 0; g < kFields.length; g++) {
      const texts = this.#texts[g];
      const key = fieldKey(keys, at, g);
      if (texts instanceof TextCache) texts.set(key, row[kFields[g]]);
      else texts[key - layout.offset[g]] = row[kFields[g]];
    }
    return row[kFields[f]];
  }
}

// The strings, each a unit a byte, at textsAt, and their lengths at
// lengthsAt; false, when a unit is above 0x7f, for them to be encoded as
// UTF-8 one by one instead. Encoded together: a unit that is not ASCII
// takes two bytes or more, so that all the units read into as many bytes
// means none.
function putAscii(heap, lengths, texts, textsAt, lengthsAt) {
  const joined = texts.join("");
  const { read, written } = encoder.encodeInto(joined, heap.subarray(textsAt, textsAt + joined.length));
  if (read !== joined.length || written !== joined.length) return false;
  for (let k = 0, at = lengthsAt >> 2; k < texts.length; k++) lengths[at++] = texts[k].length;
  return true;
}

// find and redact, on the shipped data: find.js.
export const { find, redact } = finding(e, {
  checkAll: (texts) => (shipped ??= openIn(undefined)).checkAll(texts), isBytes, viewOf, describe,
});
