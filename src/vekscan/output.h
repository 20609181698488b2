#pragma once

// Where the rows go: standard output, or with -o FILE a new file beside
// FILE, renamed over it only when the run succeeded.

#include <cstdio>

struct Output {
  std::FILE* stream;
  const char* name;  // in messages: FILE, or "standard output"
  const char* path;  // -o's FILE; nullptr for standard output
  char temporary[4096 + 64];
};

// Opens where the rows go; false, after a message, when it cannot.
bool open_output(Output* out, const char* path);

// Writes out what is buffered, for -o onto the disk; false, after a
// message, when that fails.
bool flush_output(Output* out);

// For -o: renames the file over FILE when keep, otherwise removes it and
// FILE stays as it was. False, after a message, when the rename fails.
bool finish_output(Output* out, bool keep);
