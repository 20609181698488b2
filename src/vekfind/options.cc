#include "options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "records/answer_names.h"
#include "vek/vek.h"

namespace {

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

// score=N, N from -99 to 99, or score=any.
bool take_score(Options* o, const char* name, std::size_t length) {
  constexpr char kKey[] = "score=";
  constexpr std::size_t kKeyLength = sizeof kKey - 1;
  if (length <= kKeyLength || std::strncmp(name, kKey, kKeyLength) != 0) return false;
  char value[8];
  std::size_t n = length - kKeyLength;
  if (n >= sizeof value) return false;
  std::memcpy(value, name + kKeyLength, n);
  value[n] = '\0';
  if (std::strcmp(value, "any") == 0) {
    o->any_score = true;
    return true;
  }
  char* end = nullptr;
  long score = std::strtol(value, &end, 10);
  if (*end != '\0' || score < -99 || score > 99 || !(value[0] == '-' || (value[0] >= '0' && value[0] <= '9'))) {
    return false;
  }
  o->least_score = static_cast<int>(score);
  o->any_score = false;
  return true;
}

// The bit of a name among the verdicts, today's answers, possible and all;
// 0 when it is none.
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
  if (is("possible")) return kOnlyPossible;
  if (is("all")) return kOnlyEvery;
  return 0;
}

// Names and score=N, in any order, separated by commas, with spaces after
// them or not. Names given replace the default's; a score alone keeps them.
bool take_only(Options* o, const char* value) {
  unsigned only = 0;
  for (const char* name = value;; ++name) {
    while (*name == ' ') ++name;
    std::size_t length = std::strcspn(name, ",");
    unsigned bit = only_bit(name, length);
    if (bit == 0 && !take_score(o, name, length)) return false;
    only |= bit;
    name += length;
    if (*name == '\0') break;
  }
  if (only != 0) o->only = only;
  return true;
}

// What --only takes, from the tables of names.
char only_problem[320];

void describe_only() {
  auto add = [](const char* text) {
    std::size_t used = std::strlen(only_problem);
    std::snprintf(only_problem + used, sizeof only_problem - used, "%s", text);
  };
  only_problem[0] = '\0';
  add("--only takes today's answers (");
  for (int k = 0; k < VEK_TODAY_COUNT; ++k) {
    if (k > 0) add(", ");
    add(kTodayNames[k]);
  }
  add("), verdicts (");
  for (int k = 0; k < VEK_VERDICT_COUNT; ++k) {
    if (k > 0) add(", ");
    add(kVerdictNames[k]);
  }
  add("), possible, all and score=N (-99 to 99, or any), separated by commas");
}

bool take_jobs(Options* o, const char* value) {
  char* end = nullptr;
  unsigned long jobs = std::strtoul(value, &end, 10);
  if (value[0] < '0' || value[0] > '9' || *end != '\0' || jobs == 0 || jobs > 1024) return false;
  o->jobs = static_cast<unsigned>(jobs);
  return true;
}

bool take_output(Options* o, const char* value) {
  // "-" is standard output, as with no -o (and for --redact, of one FILE).
  o->output = value;
  return *value != '\0';
}

bool take_redact(Options* o, const char* value) {
  if (value == nullptr) {
    o->redact = Redact::last_four;
    return true;
  }
  if (std::strcmp(value, "all") != 0) return false;
  o->redact = Redact::all;
  return true;
}

using Take = bool (*)(Options* options, const char* value);

// One option: its letter or long name or both, and what it does.
struct Rule {
  char letter;          // '\0': a long name alone
  const char* name;     // after "--"; nullptr: a letter alone
  int value;            // 0: none, 1: needed, 2: optional, after '='
  Take take;            // nullptr: help or version, which end the parsing
  Parsed ends;          // for those two
  const char* problem;  // when take refuses the value
};

constexpr Rule kRules[] = {
    {'h', "help", 0, nullptr, Parsed::help, nullptr},
    {'\0', "version", 0, nullptr, Parsed::version, nullptr},
    {'\0', "no-header", 0, [](Options* o, const char*) { o->header = false; return true; },
     Parsed::run, nullptr},
    {'\0', "encoding", 1, take_encoding, Parsed::run,
     "--encoding takes utf8, latin1, cp1252, utf16, utf16le or utf16be"},
    {'d', nullptr, 1, [](Options* o, const char* v) { o->data_dir = v; return true; },
     Parsed::run, nullptr},
    {'f', nullptr, 1, take_format, Parsed::run, "-f takes tsv, csv or jsonl"},
    {'\0', "only", 1, take_only, Parsed::run, only_problem},
    {'\0', "mask", 0, [](Options* o, const char*) { o->mask = true; return true; },
     Parsed::run, nullptr},
    {'\0', "binary", 0, [](Options* o, const char*) { o->binary = true; return true; },
     Parsed::run, nullptr},
    {'\0', "redact", 2, take_redact, Parsed::run, "--redact takes no value, or =all"},
    {'\0', "suffix", 1,
     [](Options* o, const char* v) {
       o->suffix = v;
       return *v != '\0';
     },
     Parsed::run, "--suffix takes a suffix that is not empty"},
    {'j', nullptr, 1, take_jobs, Parsed::run, "-j takes a number of threads from 1 to 1024"},
    {'o', nullptr, 1, take_output, Parsed::run, "-o takes a file name"},
    {'q', nullptr, 0, [](Options* o, const char*) { o->quiet = true; return true; },
     Parsed::run, nullptr},
    {'s', nullptr, 0, [](Options* o, const char*) { o->stats = true; return true; },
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
    if (rule.value == 0 && equals != nullptr) {
      return refuse_option(problem, "", arg, " takes no value");
    }
    const char* value = equals != nullptr ? equals + 1 : nullptr;
    if (rule.value == 1 && value == nullptr) {
      if (*k + 1 >= argc) return refuse_option(problem, "", arg, " lacks its value");
      value = argv[++*k];
    }
    return apply(rule, value, options, problem);
  }
  return refuse_option(problem, "unknown option ", arg, "");
}

// "-qs", "-o3", "-o 3": letters, the last of them perhaps with its value.
Parsed short_options(int argc, char* argv[], int* k, Options* options, const char** problem) {
  const char* arg = argv[*k];
  for (const char* letter = arg + 1; *letter != '\0'; ++letter) {
    const Rule* found = nullptr;
    for (const Rule& rule : kRules) {
      if (rule.letter == *letter) found = &rule;
    }
    char shown[3] = {'-', *letter, '\0'};
    if (found == nullptr) return refuse_option(problem, "unknown option ", shown, "");
    if (found->value == 0) {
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
const char* conflict(const Options& o, std::size_t files) {
  bool redact = o.redact != Redact::none;
  if (o.suffix != nullptr && !redact) return "--suffix names redacted copies: it needs --redact";
  if (redact && o.suffix != nullptr && o.output != nullptr) {
    return "--redact writes to -o FILE or beside each FILE with --suffix, not both";
  }
  if (redact && o.suffix == nullptr && o.output == nullptr) {
    return "--redact needs -o FILE or --suffix SUFFIX: it never writes over its input";
  }
  if (redact && o.output != nullptr && files > 1) {
    return "--redact with -o takes one FILE; --suffix takes many";
  }
  if (redact && o.quiet) return "-q writes nothing: it takes no --redact";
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
  if (const char* why = conflict(*options, files); why != nullptr) return refuse(problem, why);
  if (files > kMaxFiles) return refuse(problem, "too many files");
  options->files = argv + 1;
  options->file_count = files;
  return Parsed::run;
}
