/* libvek: the answers of vek, the checker of United States Social Security
 * Numbers, as a C library. The data is read once, by vek_open; each
 * vek_check then gives exactly what `vek TEXT` prints, in a few table reads.
 * A vek_data is never changed after vek_open: any number of threads may call
 * vek_check on one at once. */
#ifndef VEK_VEK_H
#define VEK_VEK_H

#include <stddef.h>

#if defined(_WIN32) && defined(VEK_BUILDING_DLL)
#define VEK_API __declspec(dllexport)
#elif defined(_WIN32) && !defined(VEK_STATIC)
#define VEK_API __declspec(dllimport)
#elif defined(__GNUC__)
#define VEK_API __attribute__((visibility("default")))
#else
#define VEK_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct vek_data vek_data;

/* vek_answer.verdict */
enum { VEK_VALID = 0, VEK_NOT_VALID = 1, VEK_MALFORMED = 2 };

/* vek_answer.reasons: every rule that failed */
enum {
  VEK_AREA = 1,       /* area 000, or above 728 */
  VEK_GROUP = 2,      /* group 00 */
  VEK_SERIAL = 4,     /* serial 0000 */
  VEK_NOT_ISSUED = 8, /* the fields pass, but the group had not been issued in the area */
  VEK_POCKETBOOK = 16 /* on the list of pocketbook numbers */
};

/* vek_answer.reasons of a VEK_MALFORMED answer: exactly one of these, by
 * the digits among the first 32 bytes, the ones vek looks at. */
enum {
  VEK_BLANK = 32,           /* no digit */
  VEK_TOO_FEW_DIGITS = 64,  /* one to eight */
  VEK_TOO_MANY_DIGITS = 128 /* ten or more */
};

typedef struct vek_answer {
  int verdict;               /* VEK_VALID, VEK_NOT_VALID or VEK_MALFORMED */
  unsigned reasons;          /* every rule that failed, as VEK_* bits; 0 when valid;
                                why a malformed text is not nine digits */
  int area, group, serial;   /* the fields; -1 each when malformed */
  const char *place;         /* NULL when vek prints no place line */
  int first_year, last_year; /* 0 and 0 when vek prints no years line */
} vek_answer;

/* Reads the four data files, and VEKDATES.DAT when it is there, from dir
 * ("" is the current directory), or, with dir NULL, from the first of the
 * current directory, the program's directory, share/vek beside it and
 * share/vek beside the shared library's own directory that holds a
 * VEKHIGH.DAT. Refuses data on which vek would fail for some number, and a
 * VEKDATES.DAT that is damaged or from other lists than VEKHIGH.DAT: NULL,
 * with vek's message for the first such problem ("VEKHIGH.DAT: No such file
 * or directory") in message, cut to fit message_size bytes with its NUL. */
VEK_API vek_data *vek_open(const char *dir, char *message, size_t message_size);

VEK_API void vek_close(vek_data *data);

/* VEKHIGH.DAT's 8-byte header, the date of its list: "20110624". */
VEK_API const char *vek_data_date(const vek_data *data);

/* What `vek TEXT` would print, for the first length bytes of text (a NUL
 * ends it sooner). data is one that vek_open gave; place points into it and
 * lasts until vek_close. */
VEK_API void vek_check(const vek_data *data, const char *text, size_t length,
                       vek_answer *answer);

VEK_API const char *vek_version(void);

/* What the number can be now that SSA assigns numbers at random (since
 * 2011-06-25). SSA's lists end on 2011-06-24, so ASSIGNABLE means possible,
 * not confirmed. A number is given the first of these that fits it:
 * MALFORMED, IMPOSSIBLE, MISUSED, ITIN, then ISSUED, ASSIGNABLE or UNKNOWN
 * (so 987-65-4320, an advertising number in an ITIN group, is MISUSED).
 * The values are not in that order, and stay as they are. */
enum {
  VEK_TODAY_MALFORMED = 0,  /* not nine digits: vek prints its usage line */
  VEK_TODAY_IMPOSSIBLE = 1, /* never assigned: area 000 or 666, group 00, serial 0000, or area
                               900-999 outside the ITIN groups */
  VEK_TODAY_ITIN = 2,       /* an IRS ITIN, not an SSN: area 900-999, group 50-65, 70-88, 90-92 or 94-99 */
  VEK_TODAY_MISUSED = 3,    /* a pocketbook or advertising number (FAKEVEKS.LST) */
  VEK_TODAY_ISSUED = 4,     /* SSA's lists show its group issued in its area by the data's last list */
  VEK_TODAY_ASSIGNABLE = 5, /* possible, but its group was not issued by the last list: only since 2011-06-25 */
  VEK_TODAY_UNKNOWN = 6     /* issued or assignable cannot be told: the data has no dating file */
};

typedef struct vek_dating {
  int today;         /* VEK_TODAY_* */
  long issued_after; /* yyyymmdd: the group's first numbers were issued after this list's date;
                        0 when the first list already showed it, or undated */
  long issued_by;    /* yyyymmdd: the whole group had been issued by this list's date, the first
                        that showed a later group; 0 when none did, or undated */
} vek_dating;

/* What the first length bytes of text (a NUL ends it sooner) can be today,
 * and, for an ISSUED number, when its group was issued: from VEKDATES.DAT,
 * which vek_open reads when the data has it (data without it gives UNKNOWN
 * for numbers that are neither impossible, an ITIN nor misused).
 * issued_after and issued_by are 0 unless today is VEK_TODAY_ISSUED. As
 * cheap as vek_check, and as safe from many threads. */
VEK_API void vek_date(const vek_data *data, const char *text, size_t length, vek_dating *dating);

/* vek_check and vek_date for count texts at once, for callers to whom a call
 * costs more than the check itself (an interpreter's foreign calls): text k
 * is the lengths[k] bytes that follow text k-1 in texts (a NUL ends it
 * sooner, as in vek_check). Fills answers[k] and, unless datings is NULL,
 * datings[k], as vek_check and vek_date would; returns how many were
 * VEK_VALID. As safe from many threads as vek_check. */
VEK_API size_t vek_check_many(const vek_data *data, const char *texts, const size_t *lengths,
                              size_t count, vek_answer *answers, vek_dating *datings);

/* vek_date for an answer vek_check has already given on the same data: what
 * vek_date would give for its text, without reading the text again. An
 * answer that vek_check could not have given (a verdict or field out of its
 * range) is dated VEK_TODAY_MALFORMED. As safe from many threads as
 * vek_check. */
VEK_API void vek_date_answer(const vek_data *data, const vek_answer *answer, vek_dating *dating);

/* Whether the number can be a Social Security Number today: 1 when dating
 * says ISSUED or ASSIGNABLE, and, for data without a dating file (UNKNOWN),
 * when answer is VEK_VALID; else 0. answer and dating are vek_check's and
 * vek_date's for the same text and data. What vekscan's status and every
 * binding's "possible" count as "can be". */
VEK_API int vek_possible(const vek_answer *answer, const vek_dating *dating);

/* The date of the first list VEKDATES.DAT was built from, yyyymmdd
 * (20031103): a number its first list already showed is dated ISSUED with
 * issued_after 0. 0 when the data has no dating file. vek_data_date gives
 * the last list's. */
VEK_API long vek_first_list_date(const vek_data *data);

/* How many verdicts, reasons and today's answers there are. */
enum { VEK_VERDICT_COUNT = 3, VEK_REASON_COUNT = 8, VEK_TODAY_COUNT = 7 };

/* The names vekscan writes answers with: "valid", "not-valid", "malformed"
 * for VEK_VALID ...; "impossible", "assignable" ... for VEK_TODAY_*; and
 * for reason index k, 0 to VEK_REASON_COUNT - 1, the name of the reason bit
 * 1u << k ("area" for VEK_AREA, ... "too-many-digits"), in the order
 * vekscan lists a row's reasons. NULL for an index out of range, so that a
 * binding without this header may ask from 0 until NULL. Static strings. */
VEK_API const char *vek_verdict_name(int verdict);
VEK_API const char *vek_reason_name(int index);
VEK_API const char *vek_today_name(int today);

/* Finding numbers in a text, and redacting them (VEK_1.2). vek_find gives the candidates in a
 * buffer of bytes, in any encoding that keeps ASCII digits (UTF-8, Latin-1,
 * cp1252): ddd-dd-dddd, ddd dd dddd, ddd.dd.dddd (one separator throughout)
 * and nine digits in a row, each standing alone: not inside a longer run of
 * digits, of letters or '_', nor of digits joined by '-' or '.' (nor, for
 * ddd dd dddd, by a space). So a phone number, a ZIP+4, a card number, a
 * date, an order number or an EIN 12-3456789 gives none. Each candidate
 * comes with a context score; the caller judges it with vek_check and
 * vek_date on its digits.
 *
 * The score is the weight of the candidate's spelling plus that of each
 * word of the rule table found in the VEK_FIND_WINDOW bytes before it (on
 * its line, and on the line before when nothing but blanks and punctuation
 * precede it on its own): words such as SSN or "social security" raise it,
 * words that mark other numbers (phone, order, EIN, zip...) lower it. Words
 * match ignoring ASCII case, at word boundaries. The table is given by
 * vek_find_rule, and the manual page vekfind(1) lists it. A candidate that
 * scores VEK_FIND_THRESHOLD or more is, by default, taken for a number. */
enum { VEK_DASHES = 0, VEK_SPACES = 1, VEK_DOTS = 2, VEK_PLAIN = 3 }; /* vek_found.spelling */

enum {
  VEK_FIND_WINDOW = 40,    /* bytes before a candidate its words are looked for in */
  VEK_FIND_CONTEXT = 128,  /* bytes before *resume that a call with more text must keep */
  VEK_FIND_THRESHOLD = 0,  /* the default least score of a number */
  VEK_FIND_MORE = 1        /* vek_find flag: more of the text follows the buffer */
};

typedef struct vek_found {
  size_t offset;       /* of its first byte in the buffer */
  size_t length;       /* of its text: 11, or 9 for VEK_PLAIN */
  int spelling;        /* VEK_DASHES, VEK_SPACES, VEK_DOTS or VEK_PLAIN */
  char digits[10];     /* its nine digits and a NUL: what vek_check is given */
  int score;           /* the spelling's weight and the words' */
  unsigned long words; /* bit k: rule k of vek_find_rule was found before it */
} vek_found;

/* Finds the candidates of text[*resume, length), at most capacity of them,
 * into found, in order; returns how many. Bytes before *resume are looked at
 * as context (words, and whether a candidate stands alone), never found in.
 * *resume is set to where the next call starts: length when the buffer is
 * done; after the last candidate given when found was filled. With
 * VEK_FIND_MORE in flags, text goes on past the buffer: a candidate too near
 * its end to be told is left, and *resume is set before it; the next call
 * is given the text from at least VEK_FIND_CONTEXT bytes before *resume (or
 * from the start) with more after it, *resume moved as the buffer is. Never
 * allocates; any thread may call it. */
VEK_API size_t vek_find(const char *text, size_t length, size_t *resume, int flags,
                        vek_found *found, size_t capacity);

/* The score of the rule table's words in the first length bytes of text, the
 * words found as bits into *words (unless NULL): for a caller to add a CSV
 * column header's to the score of a candidate found in that column. */
VEK_API int vek_find_score(const char *text, size_t length, unsigned long *words);

/* Rule k of the table: its name ("ssn", "social security", "phone"; the
 * spellings "dashes", "spaces", "dots" and "plain" are rules 0 to 3, by
 * VEK_DASHES...), and its weight into *weight (unless NULL). NULL past the
 * last rule, so that a binding may ask from 0 until NULL. */
VEK_API const char *vek_find_rule(int index, int *weight);

enum { VEK_REDACT_ALL = 1 }; /* vek_redact flag: all nine digits hidden */

/* A find as a redacted text shows it, in its own spelling: its separators
 * where they stand and the digits before the last four as '*'
 * ("***-**-1234", "*****1234"), or with VEK_REDACT_ALL all nine
 * ("***-**-****"). Writes found->length bytes into out (no NUL) and returns
 * that; 0, writing nothing, for a find vek_find could not have given (a
 * spelling, length or digit out of place). What vekfind --redact and every
 * binding's redact write. */
VEK_API size_t vek_redact(const vek_found *found, int flags, char *out);

/* Whether a find is taken for a number by default: 1 when it scores
 * VEK_FIND_THRESHOLD or more and can be a number today (vek_possible of
 * answer and dating, vek_check's and vek_date's for its digits); else 0.
 * The finds vekfind writes rows for and redacts unless told otherwise, and
 * those the bindings' find gives and their redact replaces. */
VEK_API int vek_find_taken(const vek_found *found, const vek_answer *answer,
                           const vek_dating *dating);

#ifdef __cplusplus
}
#endif

#endif
