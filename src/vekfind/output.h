#pragma once

// Where rows or a redacted copy go: standard output ("-" or none), or a new
// file beside FILE, renamed over it only when the run succeeded
// (records/output_file.h).

#include "records/output_file.h"

// Opens where the bytes go, vekfind's new file and messages; false, after a
// message, when it cannot.
bool open_output(Output* out, const char* path);
