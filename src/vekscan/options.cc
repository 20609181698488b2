#include "options.h"

#include <cstdlib>
#include <cstring>

namespace {

// The most worker threads a run may ask for.
constexpr unsigned long kMaxJobs = 1024;

bool all_digits(const char* text) {
  if (*text == '\0') return false;
  for (; *text != '\0'; ++text) {
    if (*text < '0' || *text > '9') return false;
  }
  return true;
}

// A whole number from 1 to max, or 0.
unsigned long whole_number(const char* text, unsigned long max) {
  if (!all_digits(text) || std::strlen(text) > 9) return 0;
  unsigned long value = std::strtoul(text, nullptr, 10);
  return value <= max ? value : 0;
}

constexpr const char* kColumnProblem = "-c takes a field number from 1, or a header name";
constexpr const char* kBornProblem = "--born takes a field number from 1, or a header name";

// A field by number from 1, or by header name.
bool take_column(const char* value, const char** name, std::size_t* index, bool* by_name) {
  *name = value;
  *by_name = !all_digits(value);
  if (*by_name) return *value != '\0';
  unsigned long number = whole_number(value, 1UL << 20);
  *index = number - 1;
  return number != 0;
}

}  // namespace

Parsed parse_options(int argc, char* argv[], Options* options, const char** problem) {
  *options = Options{nullptr, nullptr, 0,     false, nullptr, 0, false, Format::tsv,
                     0,       false,   false, true,  ',',     Encoding::utf8,
                     false,   kOnlyAll, false, nullptr, nullptr, 0};
  int k = 1;
  for (; k < argc; ++k) {
    const char* arg = argv[k];
    if (std::strcmp(arg, "--") == 0) {
      ++k;
      break;
    }
    if (arg[0] != '-' || arg[1] == '\0') break;  // a FILE, or "-"
    if (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0) return Parsed::help;
    if (std::strcmp(arg, "--version") == 0) return Parsed::version;
    if (std::strcmp(arg, "--no-header") == 0) {
      options->header = false;
      continue;
    }
    if (std::strcmp(arg, "--born") == 0 || std::strncmp(arg, "--born=", 7) == 0) {
      const char* value = arg[6] == '=' ? arg + 7 : (k + 1 < argc ? argv[++k] : nullptr);
      if (value == nullptr || !take_column(value, &options->born, &options->born_index,
                                           &options->born_by_name)) {
        *problem = kBornProblem;
        return Parsed::usage_error;
      }
      continue;
    }
    if (std::strcmp(arg, "-q") == 0) {
      options->quiet = true;
      continue;
    }
    if (std::strcmp(arg, "-s") == 0) {
      options->stats = true;
      continue;
    }
    char letter = arg[1];
    if (arg[0] != '-' || std::strchr("dcfj", letter) == nullptr || letter == '\0') {
      *problem = "unknown option";
      return Parsed::usage_error;
    }
    // The value follows the letter, or is the next argument.
    const char* value = arg[2] != '\0' ? arg + 2 : (k + 1 < argc ? argv[++k] : nullptr);
    if (value == nullptr) {
      *problem = "an option lacks its value";
      return Parsed::usage_error;
    }
    switch (letter) {
      case 'd':
        options->data_dir = value;
        break;
      case 'c':
        if (!take_column(value, &options->column, &options->column_index,
                         &options->column_by_name)) {
          *problem = kColumnProblem;
          return Parsed::usage_error;
        }
        break;
      case 'f':
        if (std::strcmp(value, "tsv") == 0) {
          options->format = Format::tsv;
        } else if (std::strcmp(value, "csv") == 0) {
          options->format = Format::csv;
        } else if (std::strcmp(value, "jsonl") == 0) {
          options->format = Format::jsonl;
        } else {
          *problem = "-f takes tsv, csv or jsonl";
          return Parsed::usage_error;
        }
        break;
      case 'j':
        options->jobs = static_cast<unsigned>(whole_number(value, kMaxJobs));
        if (options->jobs == 0) {
          *problem = "-j takes a number of threads from 1 to 1024";
          return Parsed::usage_error;
        }
        break;
    }
  }
  if (options->born != nullptr && options->column == nullptr) {
    *problem = "--born reads CSV input: it needs -c";
    return Parsed::usage_error;
  }
  options->files = argv + k;
  options->file_count = static_cast<std::size_t>(argc - k);
  if (options->file_count > kMaxFiles) {
    *problem = "too many files";
    return Parsed::usage_error;
  }
  return Parsed::run;
}
