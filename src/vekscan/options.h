#pragma once

#include <cstddef>

#include "records/command_line.h"
#include "records/format.h"

// What the command line asks for.
struct Options {
  const char* data_dir = nullptr;       // -d; nullptr: libvek's search
  const char* column = nullptr;         // -c; nullptr: the whole line is the number
  std::size_t column_index = 0;         // -c N, 0-based; when column_by_name is false
  bool column_by_name = false;          // -c NAME: the first record is the header
  const char* born = nullptr;           // --born; nullptr: no birth-date column
  std::size_t born_index = 0;           // --born N, 0-based; when born_by_name is false
  bool born_by_name = false;            // --born NAME: the first record is the header
  Format format = Format::tsv;          // -f
  unsigned jobs = 0;                    // -j; 0 for the number of processors
  bool quiet = false;                   // -q
  bool stats = false;                   // -s
  bool header = true;                   // not --no-header: neither input nor output has one
  char delimiter = ',';                 // --delimiter
  Encoding encoding = Encoding::utf8;   // --encoding
  bool keep = false;                    // --keep: rows start with the input record's fields
  unsigned only = kOnlyAll;             // --only, as bits
  bool mask = false;                    // --mask: only the checked number's last four digits
  const char* output = nullptr;         // -o FILE; nullptr: standard output
  const char* const* files = nullptr;   // the FILEs; "-" is standard input
  std::size_t file_count = 0;           // 0: standard input alone
};

// Reads argv into *options. On a usage error, *problem says what was wrong.
Parsed parse_options(int argc, char* argv[], Options* options, const char** problem);

// The synopsis, after a usage error and before --help's text.
inline constexpr const char* kUsage =
    "usage: vekscan [-d DIR] [-c COLUMN [--born COLUMN] [--delimiter CHAR] [--keep]]\n"
    "               [-f tsv|csv|jsonl] [-j N] [-q] [-s] [-o FILE] [--only LIST]\n"
    "               [--mask] [--encoding NAME] [--no-header] [FILE...]\n";

// What --help adds to the synopsis.
inline constexpr const char* kHelp =
    "Checks each number as vek does, one a line of each FILE (standard input\n"
    "when there is none, or for -), and writes a row for each.\n"
    "\n"
    "  -c COLUMN         the input is CSV; the number is field COLUMN, by number\n"
    "                    from 1 or by header name; the first record is the header\n"
    "  --born COLUMN     with -c: the holder's birth date, for a before_birth column\n"
    "  --delimiter CHAR  with -c: the byte between fields, or tab; by default ,\n"
    "  --keep            with -c: each row starts with the input record's fields\n"
    "  --no-header       neither the input nor the rows have a header line\n"
    "  --encoding NAME   the input's text is utf8 (the default), latin1, cp1252,\n"
    "                    utf16, utf16le or utf16be; a UTF-16 byte order mark is\n"
    "                    read as UTF-16 unless latin1 or cp1252 is given\n"
    "  -d DIR            reads the data files from DIR\n"
    "  -f FORMAT         rows in tsv (the default), csv or jsonl\n"
    "  --only LIST       rows only for the records whose verdict or today's answer\n"
    "                    is named in LIST, separated by commas: the verdicts valid,\n"
    "                    not-valid, malformed, and today's impossible, itin,\n"
    "                    misused, issued, assignable, unknown, malformed; counts\n"
    "                    and exit status cover all\n"
    "  --mask            rows show only the checked number's last four digits:\n"
    "                    no area, group, serial, place, years or dates\n"
    "  -o FILE           rows into FILE, put in place only when the run succeeds\n"
    "  -j N              checks with N threads, 1 to 1024; by default, one a CPU\n"
    "  -q                writes no rows: the exit status alone answers\n"
    "  -s                counts on standard error, today's answers first: of each\n"
    "                    FILE, when there are two or more, then of all\n"
    "  -h, --help        prints this and exits\n"
    "  --version         prints the version and exits\n"
    "\n"
    "A line ends at LF, CR LF or a CR alone. Control characters in rows are\n"
    "escaped (TSV \\xHH, JSON \\u00hh) or U+FFFD (CSV).\n"
    "\n"
    "Options may come after FILEs; -- ends them. The exit status is 0 when every\n"
    "record can be a Social Security Number today (issued or assignable; valid\n"
    "when the data has no dating file), 1 when any cannot, 2 on trouble.\n";
