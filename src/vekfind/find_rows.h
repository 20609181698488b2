#pragma once

// vekfind's rows, one a find, in vekscan's formats: the columns' one table,
// the header, and each row; texts written by the records' row writer.

#include <cstddef>
#include <cstdint>

#include "records/format.h"
#include "vek/vek.h"

inline constexpr const char* kFindColumns[] = {"file",    "line",    "offset", "text",
                                               "number",  "today",   "verdict", "reasons",
                                               "score",   "words"};

// The longest FILE name a row is written with.
inline constexpr std::size_t kLongestName = 4096;
// Room for the longest row.
inline constexpr std::size_t kRowBytes = 8 * kLongestName + 4096;

// One find as a row shows it.
struct FindRow {
  const char* file;       // as given, "-" for standard input
  std::uint64_t line;     // from 1
  std::uint64_t offset;   // of its first byte in the text
  const vek_found* found;
  const vek_answer* answer;
  const vek_dating* dating;
  bool mask;              // text and number show only the last four digits
};

// The header line; nothing for JSON lines. Returns the end.
char* put_find_header(char* at, Format format);

// The row, with its line end. Returns the end.
char* put_find_row(char* at, Format format, const FindRow& row);
