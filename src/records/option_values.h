#pragma once

// The options vekscan and vekfind share: their values, their rules and
// what each says when it refuses a value. An Options of either has the
// fields these name.

#include <cstddef>
#include <cstring>

#include "records/command_line.h"
#include "records/format.h"

// -f's name into *format; false when it is none of tsv, csv, jsonl.
bool format_named(const char* value, Format* format);

// --encoding's name into *encoding; false when it names none.
bool encoding_named(const char* value, Encoding* encoding);

// The most worker threads a run may ask for, and what -j says otherwise.
inline constexpr unsigned long kMaxJobs = 1024;
inline constexpr char kJobsTakes[] = "-j takes a number of threads from 1 to 1024";

// --only's bit of the name (length bytes at name) among the verdicts, or
// else among today's answers (malformed is both, the same records); 0 when
// it is neither.
unsigned answer_bit(const char* name, std::size_t length);

// The names, separated by ", ", for a message that lists them.
struct NameList {
  char text[160];
};
NameList name_list(const char* const* names, int count);

// Each name of a list separated by commas, with spaces after them or not,
// given to take(name, length); false as soon as take refuses one.
template <typename Take>
bool each_listed(const char* list, Take take) {
  for (const char* name = list;; ++name) {
    while (*name == ' ') ++name;
    std::size_t length = std::strcspn(name, ",");
    if (!take(name, length)) return false;
    name += length;
    if (*name == '\0') return true;
  }
}

// -o's FILE into *output, "-" as nullptr when dash_is_none; false when it
// is empty.
bool output_named(const char* value, bool dash_is_none, const char** output);
inline constexpr char kOutputTakes[] = "-o takes a file name";

// The rules of the options both programs take alike.
template <typename Options>
inline constexpr OptionRule<Options> kSharedRules[] = {
    {'h', "help", Takes::nothing, nullptr, Parsed::help, nullptr},
    {'\0', "version", Takes::nothing, nullptr, Parsed::version, nullptr},
    {'\0', "no-header", Takes::nothing,
     [](Options* o, const char*) { o->header = false; return true; }, Parsed::run, nullptr},
    {'\0', "encoding", Takes::value,
     [](Options* o, const char* v) { return encoding_named(v, &o->encoding); }, Parsed::run,
     "--encoding takes utf8, latin1, cp1252, utf16, utf16le or utf16be"},
    {'d', nullptr, Takes::value, [](Options* o, const char* v) { o->data_dir = v; return true; },
     Parsed::run, nullptr},
    {'f', nullptr, Takes::value,
     [](Options* o, const char* v) { return format_named(v, &o->format); }, Parsed::run,
     "-f takes tsv, csv or jsonl"},
    {'\0', "mask", Takes::nothing, [](Options* o, const char*) { o->mask = true; return true; },
     Parsed::run, nullptr},
    {'q', nullptr, Takes::nothing, [](Options* o, const char*) { o->quiet = true; return true; },
     Parsed::run, nullptr},
    {'s', nullptr, Takes::nothing, [](Options* o, const char*) { o->stats = true; return true; },
     Parsed::run, nullptr},
};

// parse_command_line, with what the shared options say together after what
// conflict says of the program's own: -q writes no rows, so it takes no -o.
template <typename Options, std::size_t N>
Parsed parse_run_options(int argc, char* argv[], const std::array<OptionRule<Options>, N>& rules,
                         const char* (*conflict)(const Options& options, std::size_t files),
                         Options* options, const char** problem) {
  auto all_conflicts = [conflict](const Options& o, std::size_t files) -> const char* {
    if (const char* why = conflict(o, files); why != nullptr) return why;
    if (o.quiet && o.output != nullptr) return "-q writes no rows: it takes no -o";
    return nullptr;
  };
  return parse_command_line(argc, argv, rules, all_conflicts, options, problem);
}
