#include "options.h"

#include <cstdio>
#include <cstring>

#include "records/answer_names.h"
#include "records/column_option.h"
#include "records/option_values.h"
#include "vek/vek.h"

namespace {

// A field by number from 1, or by header name.
bool take_column(const char* value, const char** name, std::size_t* index, bool* by_name) {
  *name = value;
  return ::take_column(value, index, by_name);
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

// Names of verdicts and of today's answers, in any order, mix and number,
// separated by commas, with spaces after them or not; each a bit.
bool take_only(Options* o, const char* value) {
  unsigned only = 0;
  bool known = each_listed(value, [&](const char* name, std::size_t length) {
    unsigned bit = answer_bit(name, length);
    only |= bit;
    return bit != 0;
  });
  if (known) o->only = only;
  return known;
}

// What --only takes, from the tables of names.
char only_problem[512];

void describe_only() {
  std::snprintf(only_problem, sizeof only_problem,
                "--only takes verdicts (%s) and today's answers (%s), separated by commas",
                name_list(kVerdictNames, VEK_VERDICT_COUNT).text,
                name_list(kTodayNames, VEK_TODAY_COUNT).text);
}

bool take_jobs(Options* o, const char* value) {
  o->jobs = static_cast<unsigned>(whole_number(value, kMaxJobs));
  return o->jobs != 0;
}

bool take_output(Options* o, const char* value) {
  // "-" is standard output, as with no -o.
  return output_named(value, true, &o->output);
}

constexpr OptionRule<Options> kOwnRules[] = {
    {'c', nullptr, Takes::value,
     [](Options* o, const char* v) {
       return take_column(v, &o->column, &o->column_index, &o->column_by_name);
     },
     Parsed::run, kColumnTakes},
    {'\0', "born", Takes::value,
     [](Options* o, const char* v) {
       return take_column(v, &o->born, &o->born_index, &o->born_by_name);
     },
     Parsed::run, kBornTakes},
    {'\0', "delimiter", Takes::value, take_delimiter, Parsed::run,
     "--delimiter takes one character, or tab; not a quote, CR or LF"},
    {'\0', "keep", Takes::nothing, [](Options* o, const char*) { o->keep = true; return true; },
     Parsed::run, nullptr},
    {'j', nullptr, Takes::value, take_jobs, Parsed::run, kJobsTakes},
    {'\0', "only", Takes::value, take_only, Parsed::run, only_problem},
    {'o', nullptr, Takes::value, take_output, Parsed::run, kOutputTakes},
};

constexpr auto kRules = joined_rules(kSharedRules<Options>, kOwnRules);

// What the options say together, once all are read, beside the -q and -o
// of option_values.
const char* conflict(const Options& o, std::size_t) {
  if (o.column == nullptr && o.born != nullptr) return "--born reads CSV input: it needs -c";
  if (o.column == nullptr && o.keep) return "--keep keeps CSV fields: it needs -c";
  if (o.column == nullptr && o.delimiter != ',') return "--delimiter reads CSV input: it needs -c";
  if (!o.header && (o.column_by_name || o.born_by_name)) {
    return "--no-header leaves no names: -c and --born take field numbers";
  }
  return nullptr;
}

}  // namespace

Parsed parse_options(int argc, char* argv[], Options* options, const char** problem) {
  describe_only();
  return parse_run_options(argc, argv, kRules, conflict, options, problem);
}
