/*
 * Makes the usage errors for the option readers; messages that name an option share one static
 * buffer, so each overwrites the last.
 */
#include "command_line.h"

#include <cstdio>

namespace {

// Room for a message that names an option.
char problem_text[128];

}  // namespace

Parsed refuse(const char** problem, const char* text) {
  *problem = text;
  return Parsed::usage_error;
}

Parsed refuse_option(const char** problem, const char* before, const char* option,
                     const char* after) {
  char shown[48];
  std::size_t k = 0;
  // Stopping at '=' leaves the value out: --born=x is shown as --born.
  for (; k < 40 && option[k] != '\0' && option[k] != '='; ++k) {
    shown[k] = option[k] > ' ' && option[k] < 0x7f ? option[k] : '?';
  }
  shown[k] = '\0';
  std::snprintf(problem_text, sizeof problem_text, "%s%s%s", before, shown, after);
  *problem = problem_text;
  return Parsed::usage_error;
}
