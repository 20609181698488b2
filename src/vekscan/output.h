#pragma once

// Where the rows go: standard output, or with -o FILE a new file beside
// FILE, renamed over it only when the run succeeded.

#include <cstdio>

struct Output {
  std::FILE* stream;
  const char* name;  // in messages: FILE, or "standard output"
  const char* path;  // -o's FILE; nullptr for standard output
  char temporary[4096 + 64];  // FILE's directory and a short name
};

// Opens where the rows go; false, after a message, when it cannot, or FILE
// is what the rows must not replace (not a regular file, or one the user
// may not write).
bool open_output(Output* out, const char* path);

// Writes out what is buffered; false, after a message, when that fails.
bool flush_output(Output* out);

// For -o, after a run that succeeded: puts the new file on the disk and
// closes it. False, after a message, when that fails.
bool sync_output(Output* out);

// For -o: renames the new file over FILE when keep, otherwise removes it
// and FILE stays as it was. False when FILE was not replaced, after a
// message if the rename failed.
bool finish_output(Output* out, bool keep);
