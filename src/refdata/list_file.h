#pragma once

#include <cstddef>

#include "refdata/data_file.h"

// The line buffer holds at most this many characters of a line, then a NUL.
inline constexpr std::size_t kLineBufferSize = 128;
inline constexpr std::size_t kLineMax = kLineBufferSize - 1;

// The current line of whichever list is being read. The line feed that ended
// the line, if any, stays as its last character.
extern char list_line[kLineBufferSize];

enum class LineRead {
  line,    // list_line holds the next line, or the next kLineMax characters of it
  end,     // the read met the end of the file: list_line is not to be examined
  failed,  // a read error: the list cannot be trusted
};

bool open_list(DataFile* list, const char* name, DataError* error);

// Reads up to and including the next line feed, or kLineMax characters,
// whichever comes first. When the end is met before any character, list_line
// keeps what it held.
LineRead read_list_line(DataFile* list);

// Hands each line of the open list to examine (in list_line) until examine
// returns true to stop. Text after the last line feed that does not fill a
// whole line is never examined. False, with *error filled, on a read error.
template <typename Examine>
bool scan_list_lines(DataFile* list, DataError* error, Examine examine) {
  LineRead read;
  while ((read = read_list_line(list)) == LineRead::line && !examine()) {
  }
  return !(read == LineRead::failed && data_file_failed(list, error));
}

// Opens the list, scans it and closes it. False, with *error filled, when
// the list cannot be opened or read.
template <typename Examine>
bool scan_list(const char* name, DataError* error, Examine examine) {
  DataFile list;
  if (!open_list(&list, name, error)) return false;
  bool ok = scan_list_lines(&list, error, examine);
  close_data_file(&list);
  return ok;
}
