#pragma once

// What vekscan's end-to-end tests share: its rows and messages to compare
// against, a case table's run, vekscan started with its signals as a test
// wants them, and the scratch directory's files.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "program_case.h"

// The header row, in TSV and in CSV; the usage text after a usage error.
extern const std::string kHeader;
extern const std::string kCsvHeader;
extern const std::string kUsageText;

// A TSV row of columns.
std::string tsv(const std::vector<std::string>& columns);

// The rows of the fixture's numbers, by line. The fixture has no dating
// file: what a possible number is today is unknown.
std::string valid_123(int line, const std::string& input = "123-45-6789");
// A malformed record's row, and why: blank, too-few-digits, too-many-digits
// or unclosed-quote.
std::string malformed(int line, const std::string& input, const std::string& reason);
// The same in the other formats, input as the format writes it.
std::string csv_malformed(int line, const std::string& input, const std::string& reason);
std::string json_malformed(int line, const std::string& input, const std::string& reason);

// The warning at the end of a run that read records with bytes that are
// not UTF-8 as UTF-8.
std::string not_utf8_warning(int records);

// Messages go to standard error in the console's text mode; rows are bytes.
std::string error_text(const std::string& text);

// err with -s's rate, which changes from run to run, as "N records a second".
std::string rate_as_n(const std::string& err);

// A run on the fixture, and what it must give.
using ScanCase = ProgramCase;

// Runs the case in a fresh scratch directory holding the fixture and
// c.files, and compares all three results.
void expect_scans(const ScanCase& c);

// The header and valid_123's row, with the FILE's name first when file is
// given.
std::string vekscan_header(bool with_file = false);
std::string valid_row(long line, const char* file = nullptr);

struct Started {
  int pid;
  std::FILE* err;  // its standard error
};

// Starts vekscan with args, standard input stdin_path (/dev/null unless
// given), standard output out_fd; SIGINT, SIGTERM, SIGHUP and SIGPIPE at
// their defaults, but ignored the signal ignored (0: none), as nohup or a
// shell's background job would have it.
Started start_vekscan(const std::vector<std::string>& args, int out_fd, int ignored = 0,
                      const char* stdin_path = nullptr, int in_fd = -1);

// Its status, as RunResult has it; -1, and the program killed, when it is
// still running after seconds.
int wait_within(int pid, double seconds);

// The bytes of input the program has read so far (its rchar); -1 once it is gone.
long long bytes_read_by(int pid);

// The names in the current directory, sorted.
std::vector<std::string> names_here();

// vekscan started on pipes of ours, unless out_fd names its standard
// output or in_path its standard input; its signals at their defaults, as
// from a plain shell.
struct Running {
  int pid;
  int in;   // we write its input here, -1 when in_path was given
  int out;  // and read its output here, -1 when out_fd was given
  std::FILE* err;
};
Running start_on_pipes(const std::vector<std::string>& args, int out_fd = -1,
                       const char* in_path = nullptr);

// Reads fd into *text until it holds at least lines line feeds, or to its
// end; false when that takes a minute or 256 MiB.
bool read_lines(int fd, std::string* text, std::size_t lines = SIZE_MAX);

// Writes text to fd over and over until the reader is gone.
void write_endlessly(int fd, const std::string& text);
void write_all(int fd, const std::string& bytes);
