#pragma once

// A run over all the FILEs: records read a block at a time, checked and
// formatted by the workers, and written in input order.

#include <cstdint>

#include "options.h"
#include "progress.h"  // say, for the run's messages
#include "rows.h"
#include "tally.h"
#include "vek/vek.h"

// How a run went.
struct ScanResult {
  Tally tally;
  bool trouble;        // a FILE could not be read, a header lacked the column
  bool output_failed;  // standard output could not be written; a message said why
  double seconds;
};

ScanResult scan_files(const vek_data* data, const Options& options);
