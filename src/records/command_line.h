#pragma once

// A program's command line read by its table of options, as GNU tools read
// theirs: "-qs", "-o3", "-o 3", "--name", "--name=VALUE", "--name VALUE",
// options anywhere before "--", and the FILEs gathered in order.

#include <array>
#include <cstddef>
#include <cstring>

enum class Parsed { run, help, version, usage_error };

// At most this many FILEs on one command line: more than any shell passes.
inline constexpr std::size_t kMaxFiles = 65536;

// What an option takes after it.
enum class Takes {
  nothing,
  value,           // the rest of its argument, or the next one
  optional_value,  // a long name's "=VALUE", or nothing
};

// One option: its letter or long name or both, and what it does to the
// program's Options.
template <typename Options>
struct OptionRule {
  char letter;          // '\0': a long name alone
  const char* name;     // after "--"; nullptr: a letter alone
  Takes takes;
  // nullptr: help or version, which end the parsing.
  bool (*take)(Options* options, const char* value);
  Parsed ends;          // for those two
  const char* problem;  // when take refuses the value
};

// One table of two: the options programs share, then a program's own.
template <typename Options, std::size_t A, std::size_t B>
constexpr std::array<OptionRule<Options>, A + B> joined_rules(const OptionRule<Options> (&a)[A],
                                                              const OptionRule<Options> (&b)[B]) {
  std::array<OptionRule<Options>, A + B> rules{};
  for (std::size_t k = 0; k < A; ++k) rules[k] = a[k];
  for (std::size_t k = 0; k < B; ++k) rules[A + k] = b[k];
  return rules;
}

// *problem = text; a usage error.
Parsed refuse(const char** problem, const char* text);

// *problem = "before OPTION after", the option as the user wrote it up to
// '=', shown safely; a usage error.
Parsed refuse_option(const char** problem, const char* before, const char* option,
                     const char* after);

namespace command_line {

template <typename Options>
Parsed apply(const OptionRule<Options>& rule, const char* value, Options* options,
             const char** problem) {
  if (rule.take == nullptr) return rule.ends;
  return rule.take(options, value) ? Parsed::run : refuse(problem, rule.problem);
}

// "--name", "--name=VALUE" or "--name VALUE"; *k moves past what it takes.
template <typename Options>
Parsed long_option(int argc, char* argv[], int* k, const OptionRule<Options>* rules,
                   std::size_t count, Options* options, const char** problem) {
  const char* arg = argv[*k];
  const char* name = arg + 2;
  const char* equals = std::strchr(name, '=');
  std::size_t length = equals != nullptr ? static_cast<std::size_t>(equals - name)
                                         : std::strlen(name);
  for (std::size_t r = 0; r < count; ++r) {
    const OptionRule<Options>& rule = rules[r];
    if (rule.name == nullptr || std::strlen(rule.name) != length ||
        std::strncmp(rule.name, name, length) != 0) {
      continue;
    }
    if (rule.takes == Takes::nothing && equals != nullptr) {
      return refuse_option(problem, "", arg, " takes no value");
    }
    const char* value = equals != nullptr ? equals + 1 : nullptr;
    if (rule.takes == Takes::value && value == nullptr) {
      if (*k + 1 >= argc) return refuse_option(problem, "", arg, " lacks its value");
      value = argv[++*k];
    }
    return apply(rule, value, options, problem);
  }
  return refuse_option(problem, "unknown option ", arg, "");
}

// "-qs", "-o3", "-o 3": letters, the last of them perhaps with its value.
template <typename Options>
Parsed short_options(int argc, char* argv[], int* k, const OptionRule<Options>* rules,
                     std::size_t count, Options* options, const char** problem) {
  const char* arg = argv[*k];
  for (const char* letter = arg + 1; *letter != '\0'; ++letter) {
    const OptionRule<Options>* found = nullptr;
    for (std::size_t r = 0; r < count; ++r) {
      if (rules[r].letter == *letter) found = &rules[r];
    }
    char shown[3] = {'-', *letter, '\0'};
    if (found == nullptr) return refuse_option(problem, "unknown option ", shown, "");
    if (found->takes == Takes::nothing) {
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

}  // namespace command_line

// Reads argv's options into *options by rules. The FILEs are gathered in
// order at the front of argv, from argv[1], where arguments already read
// were; *files is how many. On a usage error, *problem says what was wrong.
template <typename Options>
Parsed read_command_line(int argc, char* argv[], const OptionRule<Options>* rules,
                         std::size_t count, Options* options, std::size_t* files,
                         const char** problem) {
  *files = 0;
  bool past_options = false;
  for (int k = 1; k < argc; ++k) {
    char* arg = argv[k];
    if (past_options || arg[0] != '-' || arg[1] == '\0') {
      argv[1 + (*files)++] = arg;
      continue;
    }
    if (std::strcmp(arg, "--") == 0) {
      past_options = true;
      continue;
    }
    Parsed step =
        arg[1] == '-'
            ? command_line::long_option(argc, argv, &k, rules, count, options, problem)
            : command_line::short_options(argc, argv, &k, rules, count, options, problem);
    if (step != Parsed::run) return step;
  }
  return Parsed::run;
}

// The whole command line: *options from its defaults, the options read by
// rules, then what conflict(options, files) says of them together (nullptr:
// nothing), the
// FILEs last into options->files and file_count. On a usage error,
// *problem says what was wrong.
template <typename Options, std::size_t N, typename Conflict>
Parsed parse_command_line(int argc, char* argv[], const std::array<OptionRule<Options>, N>& rules,
                          Conflict conflict, Options* options, const char** problem) {
  *options = Options{};
  std::size_t files = 0;
  Parsed read = read_command_line(argc, argv, rules.data(), N, options, &files, problem);
  if (read != Parsed::run) return read;
  if (const char* why = conflict(*options, files); why != nullptr) return refuse(problem, why);
  if (files > kMaxFiles) return refuse(problem, "too many files");
  options->files = argv + 1;
  options->file_count = files;
  return Parsed::run;
}
