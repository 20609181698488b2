#pragma once

// What the agreement tests share: the data sets, the arguments generated for
// each, and what vek prints for an answer.

#include <string>
#include <vector>

#include "run_program.h"

std::string read_file(const std::string& name);

// What vek prints for an answer: the usage line for a malformed text, the
// alert and the not-valid line, or the place and year lines. place is
// nullptr, and first_year 0, when there is no such line.
RunResult vek_output(int verdict, bool pocketbook, const char* place, int first_year,
                     int last_year);

// A data set, written into the current directory, and arguments of its own.
struct DataSet {
  const char* name;
  void (*write)();
  std::vector<std::string> more;
};
const std::vector<DataSet>& agreement_data_sets();

// For the data in the current directory: every area with groups 00, 01,
// its high group and the one after it; every number the pocketbook list
// names; texts that are not nine digits; and the data set's own.
std::vector<std::string> agreement_arguments(const DataSet& set);
