// vek in JavaScript: libvek's answers, as vekscan's rows give them.

/** What vek makes of a text: its verdict, as vekscan's `verdict` column. */
export type Verdict = "valid" | "not-valid" | "malformed";

/** Each rule a number failed, in this order; or, for a malformed text, why it is not nine digits. */
export type Reason = "area" | "group" | "serial" | "not-issued" | "pocketbook" | "blank" | "too-few-digits"
  | "too-many-digits";

/** What the number can be today, as vekscan's `today` column. */
export type Today = "malformed" | "impossible" | "itin" | "misused" | "issued" | "assignable" | "unknown";

/** The answer for one text: the fields of vekscan's JSON lines, and `number`. None can be changed. */
export interface Answer {
  readonly verdict: Verdict;
  /** Every rule that failed; empty when valid. Shared between answers, and frozen. */
  readonly reasons: readonly Reason[];
  /** `"001"`; null when malformed. */
  readonly area: string | null;
  /** `"08"`; null when malformed. */
  readonly group: string | null;
  /** `"1234"`; null when malformed. */
  readonly serial: string | null;
  /** `"001-08-1234"`; null when malformed. */
  readonly number: string | null;
  /** Where numbers of its area were issued, when vek prints it: `"New Hampshire"`. */
  readonly place: string | null;
  /** The years its group was issued, when vek prints them: `"2008-2010"` or `"1936"`. */
  readonly years: string | null;
  readonly today: Today;
  /** For an issued number, `"YYYY-MM-DD"`: its group's first numbers were issued after this list. */
  readonly issued_after: string | null;
  /** For an issued number, `"YYYY-MM-DD"`: the whole group had been issued by this list. */
  readonly issued_by: string | null;
}

/**
 * An answer of `checkAll`. Its fields are getters of the prototype that
 * all such answers share, each looking its text up when read, so that a
 * million answers cost little to make: they are not its own properties, and
 * `Object.keys`, spreading, `structuredClone` and `deepEqual` see none of
 * them. `toJSON()` gives them as a plain object, the one `check` gives, and
 * so `JSON.stringify` writes them; Node's `console.log` shows them. It stays
 * readable after `close()`, and keeps its call's keys (24 bytes an answer)
 * for as long as it is kept itself.
 */
export interface BatchAnswer extends Answer {
  /** The fields as a plain object, in the order of `Answer`. */
  toJSON(): Answer;
}

export interface OpenOptions {
  /**
   * Data to use instead of the shipped data: each file's name
   * (`"VEKHIGH.DAT"`, `"FAKEVEKS.LST"`, `"VEKWHERE.LST"`, `"VEKWHEN.DAT"`,
   * and `"VEKDATES.DAT"` when there is one) and its bytes.
   */
  files?: Record<string, Uint8Array>;
}

/** One data set: the shipped data, or data given as bytes. */
export interface Data {
  /** The date of its list, as `vek_data_date` gives it: `"20110624"`. */
  readonly date: string;
  /**
   * Checks one text as vekscan checks a line: a plain object, frozen. Throws
   * TypeError for anything but a string or Uint8Array.
   */
  check(text: string | Uint8Array): Answer;
  /**
   * Checks each text, in order. Throws TypeError when one is not a string or
   * Uint8Array.
   */
  checkAll(texts: Iterable<string | Uint8Array>): BatchAnswer[];
  /** Frees the data set; it checks nothing after. */
  close(): void;
}

/**
 * Opens the shipped data, or the data given in `options.files`. Rejects with
 * an Error carrying vek's message when vek refuses the data
 * (`"VEKHIGH.DAT: No such file or directory"`).
 */
export function open(options?: OpenOptions): Promise<Data>;
