#pragma once

// What the records take of a run's options: how the rows are written, how
// the input's bytes are read, and which verdicts get rows.

enum class Format { tsv, csv, jsonl };

// How the input's bytes are read (--encoding). UTF-8 and UTF-16 read a
// UTF-16 byte order mark as UTF-16's, LE or BE (UTF-16 is LE without one).
enum class Encoding { utf8, latin1, cp1252, utf16, utf16le, utf16be };

// --only: which verdicts get rows, by 1 << VEK_VALID, VEK_NOT_VALID, VEK_MALFORMED.
inline constexpr unsigned kOnlyAll = 7;
