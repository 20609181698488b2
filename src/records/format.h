#pragma once

// What the records take of a run's options: how the rows are written, how
// the input's bytes are read, and which records get rows.

#include "vek/vek.h"

enum class Format { tsv, csv, jsonl };

// How the input's bytes are read (--encoding). UTF-8 and UTF-16 read a
// UTF-16 byte order mark as UTF-16's, LE or BE (UTF-16 is LE without one).
enum class Encoding { utf8, latin1, cp1252, utf16, utf16le, utf16be };

// --only: which records get rows, as bits: a verdict's, 1 << VEK_VALID ...,
// and today's, 1 << (kOnlyToday + VEK_TODAY_*). A record gets its row when
// the bit of its verdict or that of its today is set (only_keeps).
inline constexpr unsigned kOnlyAll = 7;  // every verdict
inline constexpr int kOnlyToday = 8;
inline constexpr unsigned kOnlyAny = kOnlyAll | ((1u << VEK_TODAY_COUNT) - 1) << kOnlyToday;
