#pragma once

// Where the rows go: standard output, or with -o FILE a new file beside
// FILE, renamed over it only when the run succeeded (records/output_file.h).

#include "records/output_file.h"

// Opens where the rows go, vekscan's new file and messages; false, after a
// message, when it cannot.
bool open_output(Output* out, const char* path);
