#include "options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "records/answer_names.h"
#include "records/option_values.h"
#include "vek/vek.h"

namespace {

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
  if (unsigned bit = answer_bit(name, length); bit != 0) return bit;
  if (is("possible")) return kOnlyPossible;
  if (is("all")) return kOnlyEvery;
  return 0;
}

// Names and score=N, in any order, separated by commas, with spaces after
// them or not. Names given replace the default's; a score alone keeps them.
bool take_only(Options* o, const char* value) {
  unsigned only = 0;
  bool known = each_listed(value, [&](const char* name, std::size_t length) {
    unsigned bit = only_bit(name, length);
    only |= bit;
    return bit != 0 || take_score(o, name, length);
  });
  if (known && only != 0) o->only = only;
  return known;
}

// What --only takes, from the tables of names.
char only_problem[512];

void describe_only() {
  std::snprintf(only_problem, sizeof only_problem,
                "--only takes today's answers (%s), verdicts (%s), possible, all and score=N "
                "(-99 to 99, or any), separated by commas",
                name_list(kTodayNames, VEK_TODAY_COUNT).text,
                name_list(kVerdictNames, VEK_VERDICT_COUNT).text);
}

bool take_jobs(Options* o, const char* value) {
  char* end = nullptr;
  unsigned long jobs = std::strtoul(value, &end, 10);
  if (value[0] < '0' || value[0] > '9' || *end != '\0' || jobs == 0 || jobs > kMaxJobs) {
    return false;
  }
  o->jobs = static_cast<unsigned>(jobs);
  return true;
}

bool take_output(Options* o, const char* value) {
  // "-" is standard output, as with no -o (and for --redact, of one FILE).
  return output_named(value, false, &o->output);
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

constexpr OptionRule<Options> kOwnRules[] = {
    {'\0', "only", Takes::value, take_only, Parsed::run, only_problem},
    {'\0', "binary", Takes::nothing,
     [](Options* o, const char*) { o->binary = true; return true; }, Parsed::run, nullptr},
    {'\0', "redact", Takes::optional_value, take_redact, Parsed::run,
     "--redact takes no value, or =all"},
    {'\0', "suffix", Takes::value,
     [](Options* o, const char* v) {
       o->suffix = v;
       return *v != '\0';
     },
     Parsed::run, "--suffix takes a suffix that is not empty"},
    {'j', nullptr, Takes::value, take_jobs, Parsed::run, kJobsTakes},
    {'o', nullptr, Takes::value, take_output, Parsed::run, kOutputTakes},
};

constexpr auto kRules = joined_rules(kSharedRules<Options>, kOwnRules);

// What the options say together, once all are read, beside the -q and -o
// of option_values.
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
  return nullptr;
}

}  // namespace

Parsed parse_options(int argc, char* argv[], Options* options, const char** problem) {
  describe_only();
  return parse_run_options(argc, argv, kRules, conflict, options, problem);
}
