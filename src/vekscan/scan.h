#pragma once

// A run over all the FILEs: records read a block at a time, checked and
// formatted by the workers, and written in input order.

#include <cstdint>
#include <vector>

#include "options.h"
#include "output.h"
#include "say.h"  // for the run's messages
#include "records/rows.h"
#include "records/tally.h"
#include "vek/vek.h"

// How a run went.
struct ScanResult {
  Tally tally;
  std::vector<Tally> file_tallies;  // each FILE's, with -s and two FILEs or more
  bool trouble;        // a FILE could not be read, a header lacked the column
  bool output_failed;  // the rows could not be written; a message said why
  double seconds;
  std::uint64_t not_utf8;  // records with bytes that are not UTF-8, read as UTF-8
};

// Writes the rows to out, which the caller opens and finishes.
ScanResult scan_files(const vek_data* data, const Options& options, Output* out);
