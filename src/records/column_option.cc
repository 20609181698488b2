/*
 * Sorts a column argument by its characters: all digits make it a field number, held to a limit;
 * anything else is a header name.
 */
#include "column_option.h"

#include <cstdlib>
#include <cstring>

namespace {

bool all_digits(const char* text) {
  if (*text == '\0') return false;
  for (; *text != '\0'; ++text) {
    if (*text < '0' || *text > '9') return false;
  }
  return true;
}

}  // namespace

unsigned long whole_number(const char* text, unsigned long max) {
  // Nine digits at most, 999999999, fit even a 32-bit unsigned long, so strtoul cannot overflow.
  if (!all_digits(text) || std::strlen(text) > 9) return 0;
  unsigned long value = std::strtoul(text, nullptr, 10);
  return value <= max ? value : 0;
}

bool take_column(const char* value, std::size_t* index, bool* by_name) {
  *by_name = !all_digits(value);
  if (*by_name) return *value != '\0';
  unsigned long number = whole_number(value, 1UL << 20);
  *index = number - 1;
  return number != 0;
}
