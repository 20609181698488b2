#pragma once

// Where a program's rows or copy go: standard output, or a new file beside
// FILE, renamed over it only when the run succeeded, so that FILE is never
// left half-written.

#include <cstdio>

// The program's message on standard error; it prints its own name first.
using Say = void (*)(const char* format, ...);

struct Output {
  std::FILE* stream;
  const char* name;  // in messages: FILE, or "standard output"
  const char* path;  // FILE; nullptr for standard output
  Say say;           // tells what failed
  char temporary[4096 + 64];  // FILE's directory and a short name
};

// Opens where the bytes go: standard output for nullptr or "-", else a new
// file beside path, named after program. False, after a message, when it
// cannot, or path is what must not be replaced (not a regular file, or one
// the user may not write).
bool open_output(Output* out, const char* path, const char* program, Say say);

// Writes out what is buffered; false, after a message, when that fails.
bool flush_output(Output* out);

// For a new file, after a run that succeeded: puts it on the disk and
// closes it. False, after a message, when that fails.
bool sync_output(Output* out);

// For a new file: renames it over FILE when keep, otherwise removes it and
// FILE stays as it was. False when FILE was not replaced, after a message
// if the rename failed.
bool finish_output(Output* out, bool keep);

// All of the end at once: standard output flushed (told only when keep),
// a new file synced and renamed over FILE when keep, otherwise removed.
// False when what was kept is not all where it belongs.
bool close_output(Output* out, bool keep);
