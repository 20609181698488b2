#include "number/digits.h"

namespace {

char digit_string[kDigitsExamined + 1];

// Only the ASCII bytes '0' to '9': no locale, and no byte of 0x80 or above.
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

const char* extract_digits(const char* text) {
  std::size_t kept = 0;
  for (std::size_t examined = 0; examined < kDigitsExamined && text[examined] != '\0'; ++examined) {
    if (is_ascii_digit(text[examined])) digit_string[kept++] = text[examined];
  }
  digit_string[kept] = '\0';
  return digit_string;
}
