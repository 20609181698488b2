// Finding numbers in a text and redacting them, as vekfind does: the
// engine's web_find (libvek's vek_find, vek_find_taken and vek_redact) on
// the shipped data, with each find's answer as check gives it.

const encoder = new TextEncoder();

// Where each of the sorted byte offsets is in the string, in UTF-16 units,
// as TextEncoder writes it: a unit below 0x80 one byte, below 0x800 two, a
// pair four, any other (a lone surrogate too, as U+FFFD) three.
function unitOffsets(text, offsets) {
  const out = new Array(offsets.length);
  let unit = 0;
  let byte = 0;
  for (let k = 0; k < offsets.length; k++) {
    const want = offsets[k];
    while (byte < want) {
      const code = text.charCodeAt(unit);
      if (code < 0x80) {
        byte += 1;
        unit += 1;
      } else if (code < 0x800) {
        byte += 2;
        unit += 1;
      } else if (code >= 0xd800 && code <= 0xdbff && unit + 1 < text.length &&
                 (text.charCodeAt(unit + 1) & 0xfc00) === 0xdc00) {
        byte += 4;
        unit += 2;
      } else {
        byte += 3;
        unit += 1;
      }
    }
    out[k] = unit;
  }
  return out;
}

/**
 * find and redact on the engine e, with index.js's own checkAll on the
 * shipped data (the answers), isBytes, viewOf and describe.
 * @param {any} e the engine
 * @param {{ checkAll: (texts: string[]) => import("./index.d.ts").Answer[],
 *           isBytes: (value: unknown) => boolean, viewOf: (bytes: Uint8Array) => Uint8Array,
 *           describe: (value: unknown) => string }} helpers
 */
export function finding(e, { checkAll, isBytes, viewOf, describe }) {
  let layout = null;

  // The records' layout, and the engine's own data set, which web_find is
  // given as none, opened at the first call.
  function ready() {
    if (layout !== null) return layout;
    if (e._web_open() === 0) throw new Error(`vek: ${e.UTF8ToString(e._web_message())}`);
    layout = JSON.parse(e.UTF8ToString(e._web_find_layout()));
    return layout;
  }

  // The finds of text's bytes: their records, copied out of the engine.
  function records(bytes, every, flags) {
    const at = e._malloc(Math.max(bytes.length, 1));
    if (at === 0) throw new Error("vek: out of memory");
    try {
      e.HEAPU8.set(bytes, at);
      const count = e._web_find(0, at, bytes.length, every ? 1 : 0, flags);
      if (count < 0) throw new Error("vek: out of memory");
      const from = e._web_found() >> 2;
      return e.HEAP32.slice(from, from + count * layout.words);
    } finally {
      e._free(at);
    }
  }

  // The text's bytes, as check encodes a string, or a Uint8Array's own.
  function bytesOf(caller, text) {
    if (typeof text === "string") return encoder.encode(text);
    if (isBytes(text)) return viewOf(text);
    throw new TypeError(`${caller}: expected a string or Uint8Array, got ${describe(text)}`);
  }

  function optionsOf(caller, options, name) {
    if (options === null || typeof options !== "object") {
      throw new TypeError(`${caller}: expected an object of options, got ${describe(options)}`);
    }
    const value = options[name] ?? false;
    if (typeof value !== "boolean") {
      throw new TypeError(`${caller}: expected ${name} as a boolean, got ${describe(value)}`);
    }
    return value;
  }

  const ascii = (words, at) => {
    const bytes = new Uint8Array(words.buffer, words.byteOffset + at * 4, 12);
    let text = "";
    for (const b of bytes) if (b !== 0) text += String.fromCharCode(b);
    return text;
  };

  /**
   * The numbers in a text, in their order, as vekfind finds them.
   * @param {string | Uint8Array} text
   * @param {{ every?: boolean }} [options]
   */
  function find(text, options = {}) {
    const bytes = bytesOf("find", text);
    const every = optionsOf("find", options, "every");
    const { words: width } = ready();
    const words = records(bytes, every, 0);
    const count = words.length / width;
    const offsets = [];
    for (let k = 0; k < count; k++) offsets.push(words[k * width + layout.offset]);
    const units = typeof text === "string" ? unitOffsets(text, offsets) : offsets;
    const found = [];
    const digits = [];
    for (let k = 0; k < count; k++) {
      const at = k * width;
      const length = words[at + layout.length];
      let shown = "";
      for (let b = offsets[k]; b < offsets[k] + length; b++) shown += String.fromCharCode(bytes[b]);
      found.push(shown);
      digits.push(shown.replace(/[^0-9]/g, ""));
    }
    const answers = checkAll(digits);
    const out = new Array(count);
    for (let k = 0; k < count; k++) {
      const at = k * width;
      const bits = words[at + layout.found] >>> 0;
      out[k] = Object.freeze({
        offset: units[k],
        text: found[k],
        number: answers[k].number,
        score: words[at + layout.score],
        words: Object.freeze(layout.rules.filter((_, r) => (bits >>> r) & 1)),
        answer: answers[k],
        taken: words[at + layout.taken] === 1,
      });
    }
    return out;
  }

  /**
   * The text with each number find gives hidden, as vekfind --redact does.
   * @param {string | Uint8Array} text
   * @param {{ all?: boolean }} [options]
   */
  function redact(text, options = {}) {
    const bytes = bytesOf("redact", text);
    const all = optionsOf("redact", options, "all");
    const { words: width, redact_all: redactAll } = ready();
    const words = records(bytes, false, all ? redactAll : 0);
    const count = words.length / width;
    if (typeof text !== "string") {
      const out = bytes.slice();
      for (let k = 0; k < count; k++) {
        const at = k * width;
        encoder.encodeInto(ascii(words, at + layout.hidden), out.subarray(words[at + layout.offset]));
      }
      return out;
    }
    const offsets = [];
    for (let k = 0; k < count; k++) offsets.push(words[k * width + layout.offset]);
    const units = unitOffsets(text, offsets);
    let out = "";
    let from = 0;
    for (let k = 0; k < count; k++) {
      const hidden = ascii(words, k * width + layout.hidden);
      out += text.slice(from, units[k]) + hidden;
      from = units[k] + hidden.length;
    }
    return out + text.slice(from);
  }

  return { find, redact };
}
