// vek in JavaScript: libvek's answers, as vekscan's rows give them.

/** What vek makes of a text: its verdict, as vekscan's `verdict` column. */
export type Verdict = "valid" | "not-valid" | "malformed";

/** Each rule a number failed, in this order; or, for a malformed text, why it is not nine digits. */
export type Reason = "area" | "group" | "serial" | "not-issued" | "pocketbook" | "blank" | "too-few-digits"
  | "too-many-digits";

/** What the number can be today, as vekscan's `today` column. */
export type Today = "malformed" | "impossible" | "itin" | "misused" | "issued" | "assignable" | "unknown";

/** The answer for one text: the fields of vekscan's JSON lines, and `number`. */
export interface Answer {
  verdict: Verdict;
  /** Every rule that failed; empty when valid. Shared between answers, and frozen. */
  reasons: readonly Reason[];
  /** `"001"`; null when malformed. */
  area: string | null;
  /** `"08"`; null when malformed. */
  group: string | null;
  /** `"1234"`; null when malformed. */
  serial: string | null;
  /** `"001-08-1234"`; null when malformed. */
  number: string | null;
  /** Where numbers of its area were issued, when vek prints it: `"New Hampshire"`. */
  place: string | null;
  /** The years its group was issued, when vek prints them: `"2008-2010"` or `"1936"`. */
  years: string | null;
  today: Today;
  /** For an issued number, `"YYYY-MM-DD"`: its group's first numbers were issued after this list. */
  issued_after: string | null;
  /** For an issued number, `"YYYY-MM-DD"`: the whole group had been issued by this list. */
  issued_by: string | null;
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
  /** Checks one text as vekscan checks a line. Throws TypeError for anything but a string or Uint8Array. */
  check(text: string | Uint8Array): Answer;
  /** Checks each text, in order. Throws TypeError when one is not a string or Uint8Array. */
  checkAll(texts: Iterable<string | Uint8Array>): Answer[];
  /** Frees the data set; it checks nothing after. */
  close(): void;
}

/**
 * Opens the shipped data, or the data given in `options.files`. Rejects with
 * an Error carrying vek's message when vek refuses the data
 * (`"VEKHIGH.DAT: No such file or directory"`).
 */
export function open(options?: OpenOptions): Promise<Data>;
