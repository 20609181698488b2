#pragma once

#include <cstddef>

#include "records/command_line.h"
#include "records/format.h"

// --only's own words, beside the verdicts' and today's bits of format.h:
// whatever can be a number today (vek_possible), and every find.
inline constexpr unsigned kOnlyPossible = 1u << 30;
inline constexpr unsigned kOnlyEvery = 1u << 31;

// --redact: the finds' last four digits kept, or none.
enum class Redact { none, last_four, all };

// What the command line asks for.
struct Options {
  const char* data_dir = nullptr;       // -d; nullptr: libvek's search
  Format format = Format::tsv;          // -f
  unsigned jobs = 0;                    // -j; 0 for the number of processors
  bool quiet = false;                   // -q
  bool stats = false;                   // -s
  bool header = true;                   // not --no-header
  Encoding encoding = Encoding::utf8;   // --encoding
  unsigned only = kOnlyPossible;        // --only's names, as bits
  int least_score = 0;                  // --only's score=N
  bool any_score = false;               // --only score=any
  bool mask = false;                    // --mask
  bool binary = false;                  // --binary: files with NUL bytes are read too
  Redact redact = Redact::none;         // --redact
  const char* suffix = nullptr;         // --suffix: each FILE's redacted copy beside it
  const char* output = nullptr;         // -o FILE; nullptr: standard output
  const char* const* files = nullptr;   // the FILEs; "-" is standard input
  std::size_t file_count = 0;           // 0: standard input alone
};

// Reads argv into *options. On a usage error, *problem says what was wrong.
Parsed parse_options(int argc, char* argv[], Options* options, const char** problem);

// The synopsis, after a usage error and before --help's text.
inline constexpr const char* kUsage =
    "usage: vekfind [-d DIR] [-f tsv|csv|jsonl] [-j N] [-q] [-s] [-o FILE] [--only LIST]\n"
    "               [--mask] [--encoding NAME] [--no-header] [--binary]\n"
    "               [--redact[=all] (-o FILE | --suffix SUFFIX)] [FILE...]\n";

// What --help adds to the synopsis.
inline constexpr const char* kHelp =
    "Finds Social Security Numbers in each FILE (standard input when there is\n"
    "none, or for -): ddd-dd-dddd, ddd dd dddd, ddd.dd.dddd and nine digits in\n"
    "a row, standing alone; judges each as vek does, scores it by the words\n"
    "before it (and its CSV column's name), and writes a row for each.\n"
    "\n"
    "  --only LIST       rows for the finds named in LIST, separated by commas:\n"
    "                    today's answers (impossible, itin, misused, issued,\n"
    "                    assignable, unknown, malformed), verdicts (valid,\n"
    "                    not-valid), possible (can be a number today), all;\n"
    "                    and score=N, the least score (score=any: every score).\n"
    "                    By default: possible,score=0\n"
    "  --mask            the text found and the number show only the last four\n"
    "                    digits\n"
    "  --redact[=all]    writes each FILE with the finds --only names replaced\n"
    "                    (***-**-1234; =all hides all nine digits), every other\n"
    "                    byte as it was, to -o FILE or to FILE and --suffix;\n"
    "                    writes no rows\n"
    "  --suffix SUFFIX   with --redact: each FILE's copy is FILE SUFFIX\n"
    "  --binary          reads files with NUL bytes too, which are otherwise\n"
    "                    said and skipped\n"
    "  --encoding NAME   utf8 (the default), latin1, cp1252, utf16, utf16le or\n"
    "                    utf16be; a UTF-16 byte order mark is read as UTF-16\n"
    "                    unless latin1 or cp1252 is given\n"
    "  --no-header       the rows have no header line\n"
    "  -d DIR            reads the data files from DIR\n"
    "  -f FORMAT         rows in tsv (the default), csv or jsonl\n"
    "  -o FILE           rows (or with --redact, the copy) into FILE, put in place\n"
    "                    only when the run succeeds\n"
    "  -j N              with -q, reads a large file in N parts at once, 1 to 1024;\n"
    "                    by default, one a CPU\n"
    "  -q                writes no rows: the exit status alone answers\n"
    "  -s                counts on standard error, by today's answer: of each FILE,\n"
    "                    when there are two or more, then of all\n"
    "  -h, --help        prints this and exits\n"
    "  --version         prints the version and exits\n"
    "\n"
    "Options may come after FILEs; -- ends them. The exit status is 0 when a\n"
    "find got a row (or would have, with -q), 1 when none did, 2 on trouble.\n";
