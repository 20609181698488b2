#pragma once

#include <cstddef>

enum class Format { tsv, csv, jsonl };

// How the input's bytes are read (--encoding).
enum class Encoding { utf8, latin1, cp1252 };

// --only: which verdicts get rows, by 1 << VEK_VALID, VEK_NOT_VALID, VEK_MALFORMED.
inline constexpr unsigned kOnlyAll = 7;

// At most this many FILEs on one command line: more than any shell passes.
inline constexpr std::size_t kMaxFiles = 65536;

// What the command line asks for.
struct Options {
  const char* data_dir;     // -d; nullptr: libvek's search
  const char* column;       // -c; nullptr: the whole line is the number
  std::size_t column_index; // -c N, 0-based; when column_by_name is false
  bool column_by_name;      // -c NAME: the first record is the header
  const char* born;         // --born; nullptr: no birth-date column
  std::size_t born_index;   // --born N, 0-based; when born_by_name is false
  bool born_by_name;        // --born NAME: the first record is the header
  Format format;            // -f
  unsigned jobs;            // -j; 0 for the number of processors
  bool quiet;               // -q
  bool stats;               // -s
  bool header;              // not --no-header: neither input nor output has one
  char delimiter;           // --delimiter; ',' unless given
  Encoding encoding;        // --encoding
  bool keep;                // --keep: rows start with the input record's fields
  unsigned only;            // --only, as bits; kOnlyAll unless given
  bool mask;                // --mask: no more than a number's last four digits in a row
  const char* output;       // -o FILE; nullptr: standard output
  const char* const* files; // the FILEs; "-" is standard input
  std::size_t file_count;   // 0: standard input alone
};

enum class Parsed { run, help, version, usage_error };

// Reads argv into *options. On a usage error, *problem says what was wrong.
Parsed parse_options(int argc, char* argv[], Options* options, const char** problem);

inline constexpr const char* kUsage =
    "usage: vekscan [-d DIR] [-c COLUMN [--born COLUMN]] [-f tsv|csv|jsonl] [-j N] [-q] [-s]\n"
    "               [--no-header] [FILE...]\n";
