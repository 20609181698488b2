#include "options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "records/answer_names.h"
#include "records/column_option.h"
#include "vek/vek.h"

namespace {

// The most worker threads a run may ask for.
constexpr unsigned long kMaxJobs = 1024;

// A field by number from 1, or by header name.
bool take_column(const char* value, const char** name, std::size_t* index, bool* by_name) {
  *name = value;
  return ::take_column(value, index, by_name);
}

// The index of value in names, or -1.
int name_index(const char* value, const char* const* names, int count) {
  for (int k = 0; k < count; ++k) {
    if (std::strcmp(value, names[k]) == 0) return k;
  }
  return -1;
}

bool take_format(Options* o, const char* value) {
  constexpr const char* kNames[] = {"tsv", "csv", "jsonl"};
  constexpr Format kFormats[] = {Format::tsv, Format::csv, Format::jsonl};
  int k = name_index(value, kNames, 3);
  if (k >= 0) o->format = kFormats[k];
  return k >= 0;
}

// The Unicode names also as they are often spelt, with a hyphen.
bool take_encoding(Options* o, const char* value) {
  constexpr const char* kNames[] = {"utf8",    "latin1",  "cp1252", "utf16",   "utf16le",
                                    "utf16be", "utf-8",   "utf-16", "utf-16le", "utf-16be"};
  constexpr Encoding kEncodings[] = {Encoding::utf8,    Encoding::latin1,  Encoding::cp1252,
                                     Encoding::utf16,   Encoding::utf16le, Encoding::utf16be,
                                     Encoding::utf8,    Encoding::utf16,   Encoding::utf16le,
                                     Encoding::utf16be};
  int k = name_index(value, kNames, static_cast<int>(std::size(kNames)));
  if (k >= 0) o->encoding = kEncodings[k];
  return k >= 0;
}

// One byte, or "tab"; a quote or a line end would make the CSV ambiguous.
bool take_delimiter(Options* o, const char* value) {
  if (std::strcmp(value, "tab") == 0) value = "\t";
  if (value[0] == '\0' || value[1] != '\0' || std::strchr("\"\r\n", value[0]) != nullptr) {
    return false;
  }
  o->delimiter = value[0];
  return true;
}

// The bit of the name among the verdicts, or else among today's answers
// (malformed is both, the same records); 0 when it is neither.
unsigned only_bit(const char* name, std::size_t length) {
  auto is = [&](const char* known) {
    return std::strlen(known) == length && std::strncmp(name, known, length) == 0;
  };
  for (int k = 0; k < VEK_VERDICT_COUNT; ++k) {
    if (is(kVerdictNames[k])) return 1u << k;
  }
  for (int k = 0; k < VEK_TODAY_COUNT; ++k) {
    if (is(kTodayNames[k])) return 1u << (kOnlyToday + k);
  }
  return 0;
}

// Names of verdicts and of today's answers, in any order, mix and number,
// separated by commas, with spaces after them or not; each a bit.
bool take_only(Options* o, const char* value) {
  unsigned only = 0;
  for (const char* name = value;; ++name) {
    while (*name == ' ') ++name;
    std::size_t length = std::strcspn(name, ",");
    unsigned bit = only_bit(name, length);
    if (bit == 0) return false;
    only |= bit;
    name += length;
    if (*name == '\0') break;
  }
  o->only = only;
  return true;
}

// What --only takes, from the tables of names.
char only_problem[256];

void describe_only() {
  auto add = [](const char* text) {
    std::size_t used = std::strlen(only_problem);
    std::snprintf(only_problem + used, sizeof only_problem - used, "%s", text);
  };
  only_problem[0] = '\0';
  add("--only takes verdicts (");
  for (int k = 0; k < VEK_VERDICT_COUNT; ++k) {
    if (k > 0) add(", ");
    add(kVerdictNames[k]);
  }
  add(") and today's answers (");
  for (int k = 0; k < VEK_TODAY_COUNT; ++k) {
    if (k > 0) add(", ");
    add(kTodayNames[k]);
  }
  add("), separated by commas");
}

bool take_jobs(Options* o, const char* value) {
  o->jobs = static_cast<unsigned>(whole_number(value, kMaxJobs));
  return o->jobs != 0;
}

bool take_output(Options* o, const char* value) {
  // "-" is standard output, as with no -o.
  o->output = std::strcmp(value, "-") == 0 ? nullptr : value;
  return *value != '\0';
}

using Take = bool (*)(Options* options, const char* value);

// One option: its letter or long name or both, and what it does.
struct Rule {
  char letter;          // '\0': a long name alone
  const char* name;     // after "--"; nullptr: a letter alone
  bool needs_value;
  Take take;            // nullptr: help or version, which end the parsing
  Parsed ends;          // for those two
  const char* problem;  // when take refuses the value
};

constexpr Rule kRules[] = {
    {'h', "help", false, nullptr, Parsed::help, nullptr},
    {'\0', "version", false, nullptr, Parsed::version, nullptr},
    {'c', nullptr, true,
     [](Options* o, const char* v) {
       return take_column(v, &o->column, &o->column_index, &o->column_by_name);
     },
     Parsed::run, kColumnTakes},
    {'\0', "born", true,
     [](Options* o, const char* v) {
       return take_column(v, &o->born, &o->born_index, &o->born_by_name);
     },
     Parsed::run, kBornTakes},
    {'\0', "delimiter", true, take_delimiter, Parsed::run,
     "--delimiter takes one character, or tab; not a quote, CR or LF"},
    {'\0', "keep", false, [](Options* o, const char*) { o->keep = true; return true; },
     Parsed::run, nullptr},
    {'\0', "no-header", false, [](Options* o, const char*) { o->header = false; return true; },
     Parsed::run, nullptr},
    {'\0', "encoding", true, take_encoding, Parsed::run,
     "--encoding takes utf8, latin1, cp1252, utf16, utf16le or utf16be"},
    {'d', nullptr, true, [](Options* o, const char* v) { o->data_dir = v; return true; },
     Parsed::run, nullptr},
    {'f', nullptr, true, take_format, Parsed::run, "-f takes tsv, csv or jsonl"},
    {'j', nullptr, true, take_jobs, Parsed::run, "-j takes a number of threads from 1 to 1024"},
    {'\0', "only", true, take_only, Parsed::run, only_problem},
    {'\0', "mask", false, [](Options* o, const char*) { o->mask = true; return true; },
     Parsed::run, nullptr},
    {'o', nullptr, true, take_output, Parsed::run, "-o takes a file name"},
    {'q', nullptr, false, [](Options* o, const char*) { o->quiet = true; return true; },
     Parsed::run, nullptr},
    {'s', nullptr, false, [](Options* o, const char*) { o->stats = true; return true; },
     Parsed::run, nullptr},
};

// Room for a message that names an option.
char problem_text[128];

// "before OPTION after", the option as the user wrote it up to '=', shown safely.
Parsed refuse_option(const char** problem, const char* before, const char* option,
                     const char* after) {
  char shown[48];
  std::size_t k = 0;
  for (; k < 40 && option[k] != '\0' && option[k] != '='; ++k) {
    shown[k] = option[k] > ' ' && option[k] < 0x7f ? option[k] : '?';
  }
  shown[k] = '\0';
  std::snprintf(problem_text, sizeof problem_text, "%s%s%s", before, shown, after);
  *problem = problem_text;
  return Parsed::usage_error;
}

Parsed refuse(const char** problem, const char* text) {
  *problem = text;
  return Parsed::usage_error;
}

Parsed apply(const Rule& rule, const char* value, Options* options, const char** problem) {
  if (rule.take == nullptr) return rule.ends;
  return rule.take(options, value) ? Parsed::run : refuse(problem, rule.problem);
}

// "--name", "--name=VALUE" or "--name VALUE"; *k moves past what it takes.
Parsed long_option(int argc, char* argv[], int* k, Options* options, const char** problem) {
  const char* arg = argv[*k];
  const char* name = arg + 2;
  const char* equals = std::strchr(name, '=');
  std::size_t length = equals != nullptr ? static_cast<std::size_t>(equals - name)
                                         : std::strlen(name);
  for (const Rule& rule : kRules) {
    if (rule.name == nullptr || std::strlen(rule.name) != length ||
        std::strncmp(rule.name, name, length) != 0) {
      continue;
    }
    if (!rule.needs_value && equals != nullptr) {
      return refuse_option(problem, "", arg, " takes no value");
    }
    const char* value = equals != nullptr ? equals + 1 : nullptr;
    if (rule.needs_value && value == nullptr) {
      if (*k + 1 >= argc) return refuse_option(problem, "", arg, " lacks its value");
      value = argv[++*k];
    }
    return apply(rule, value, options, problem);
  }
  return refuse_option(problem, "unknown option ", arg, "");
}

// "-qs", "-c3", "-c 3": letters, the last of them perhaps with its value.
Parsed short_options(int argc, char* argv[], int* k, Options* options, const char** problem) {
  const char* arg = argv[*k];
  for (const char* letter = arg + 1; *letter != '\0'; ++letter) {
    const Rule* found = nullptr;
    for (const Rule& rule : kRules) {
      if (rule.letter == *letter) found = &rule;
    }
    char shown[3] = {'-', *letter, '\0'};
    if (found == nullptr) return refuse_option(problem, "unknown option ", shown, "");
    if (!found->needs_value) {
      Parsed step = apply(*found, nullptr, options, problem);
      if (step != Parsed::run) return step;
      continue;
    }
    const char* value = letter[1] != '\0' ? letter + 1 : nullptr;
    if (value == nullptr) {
      if (*k + 1 >= argc) return refuse_option(problem, "", shown, " lacks its value");
      value = argv[++*k];
    }
    return apply(*found, value, options, problem);
  }
  return Parsed::run;
}

// What the options say together, once all are read.
const char* conflict(const Options& o) {
  if (o.column == nullptr && o.born != nullptr) return "--born reads CSV input: it needs -c";
  if (o.column == nullptr && o.keep) return "--keep keeps CSV fields: it needs -c";
  if (o.column == nullptr && o.delimiter != ',') return "--delimiter reads CSV input: it needs -c";
  if (!o.header && (o.column_by_name || o.born_by_name)) {
    return "--no-header leaves no names: -c and --born take field numbers";
  }
  if (o.quiet && o.output != nullptr) return "-q writes no rows: it takes no -o";
  return nullptr;
}

}  // namespace

Parsed parse_options(int argc, char* argv[], Options* options, const char** problem) {
  *options = Options{};
  describe_only();
  // Options anywhere before "--", as GNU tools take them: the FILEs are
  // gathered in order at the front of argv, where arguments already read were.
  std::size_t files = 0;
  bool past_options = false;
  for (int k = 1; k < argc; ++k) {
    char* arg = argv[k];
    if (past_options || arg[0] != '-' || arg[1] == '\0') {
      argv[1 + files++] = arg;
      continue;
    }
    if (std::strcmp(arg, "--") == 0) {
      past_options = true;
      continue;
    }
    Parsed step = arg[1] == '-' ? long_option(argc, argv, &k, options, problem)
                                : short_options(argc, argv, &k, options, problem);
    if (step != Parsed::run) return step;
  }
  if (const char* why = conflict(*options); why != nullptr) return refuse(problem, why);
  if (files > kMaxFiles) return refuse(problem, "too many files");
  options->files = argv + 1;
  options->file_count = files;
  return Parsed::run;
}
