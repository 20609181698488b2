#pragma once

// A case of a program's end-to-end table: a command line, its standard
// input and files, and what the run must write and answer.

#include <string>
#include <utility>
#include <vector>

struct ProgramCase {
  const char* name;
  std::vector<std::string> args;
  std::string input;  // standard input
  std::vector<std::pair<std::string, std::string>> files;
  std::string out;
  std::string err;
  int status;
};

// Writes c's standard input and files (and their folders) into the current
// directory, runs command on them, and compares its standard output, its
// standard error with err, and its status.
void expect_case(const ProgramCase& c, const std::vector<std::string>& command,
                 const std::string& err);
