#pragma once

// The start of a run of vekscan or vekfind: what a command line that asks
// for no run gets, and the data opened.

#include "platform/standard_descriptors.h"
#include "records/command_line.h"
#include "records/output_file.h"
#include "vek/vek.h"

// What a program prints of itself.
struct ProgramText {
  const char* name;   // in --version and before a usage error's problem
  const char* usage;  // the synopsis
  const char* help;   // what --help adds to it
};

// For parsed help, version or a usage error: prints it (the first two on
// standard output, the last with problem on standard error) and gives the
// exit status, ok or trouble. -1 for a run.
int answer_command_line(Parsed parsed, const char* problem, const ProgramText& text, int ok,
                        int trouble);

// The start of main: the standard descriptors made safe, then the command
// line read by parse into *options. -1 for a run; otherwise the exit status
// of what answer_command_line printed.
template <typename Options>
int start_program(int argc, char* argv[],
                  Parsed (*parse)(int argc, char* argv[], Options* options, const char** problem),
                  const ProgramText& text, Options* options, int ok, int trouble) {
  open_standard_descriptors();
  const char* problem = nullptr;
  Parsed parsed = parse(argc, argv, options, &problem);
  return answer_command_line(parsed, problem, text, ok, trouble);
}

// The data from dir (nullptr: libvek's search); nullptr, after say has told
// why, when it cannot be opened.
vek_data* open_data(const char* dir, Say say);
