#pragma once

// Where rows or a redacted copy go: standard output ("-" or none), or a new
// file beside FILE, renamed over it only when the run succeeded.

#include <cstdio>

struct Output {
  std::FILE* stream;
  const char* name;  // in messages: FILE, or "standard output"
  const char* path;  // FILE; nullptr for standard output
  char temporary[4096 + 64];
};

// Opens where the bytes go; false, after a message, when it cannot.
bool open_output(Output* out, const char* path);

// Puts a new file on the disk and renames it over FILE when keep, else
// removes it; standard output is flushed. False, after a message, when
// what was written is not all where it belongs.
bool finish_output(Output* out, bool keep);
