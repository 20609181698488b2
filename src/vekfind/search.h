#pragma once

// One FILE read a buffer at a time: its candidates found by vek_find,
// judged and scored, and written as rows or into its redacted copy.

#include <cstdint>
#include <cstdio>

#include "options.h"
#include "records/answer_names.h"
#include "vek/vek.h"

// What -s counts: of candidates, those that got a row, by today's answer.
struct FindTally {
  std::uint64_t candidates;
  std::uint64_t found;
  std::uint64_t today[kTodayCount];
};

enum class Searched {
  done,     // read to its end
  binary,   // had a NUL byte: said and skipped
  trouble,  // could not be read, or written; a message said why
  stopped,  // a stop signal came
  enough,   // -q alone: the first find answers
};

// Where a file's answers go: rows (nullptr with -q or --redact), and with
// --redact its copy.
struct Sinks {
  std::FILE* rows;
  std::FILE* copy;
};

// Searches the FILE name (as given; "-" is standard input), already open as
// in, into sinks, counting into *tally.
Searched search_file(const vek_data* data, const Options& options, const char* name,
                     std::FILE* in, Sinks sinks, FindTally* tally);

// With jobs of 2 or more: a regular file of at least kPartBytes a job, read
// as bytes, is searched in jobs parts at once, each from its own open of
// path; the counts, and the rows into rows (nullptr with -q), are those
// search_file gives, the rows in the file's order. false when the file
// is not one to split (the caller then searches it as a whole), else
// *searched says how it went.
inline constexpr unsigned long long kPartBytes = 4ull << 20;
bool search_in_parts(const vek_data* data, const Options& options, const char* path,
                     unsigned jobs, std::FILE* rows, FindTally* tally, Searched* searched);
