#include "number/digits.h"

namespace {

char digit_string[kDigitsExamined + 1];

// Only the ASCII bytes '0' to '9': no locale, and no byte of 0x80 or above.
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::size_t extract_digits_into(const char* text, std::size_t length,
                                char store[kDigitsExamined + 1]) {
  std::size_t kept = 0;
  std::size_t examine = length < kDigitsExamined ? length : kDigitsExamined;
  for (std::size_t examined = 0; examined < examine && text[examined] != '\0'; ++examined) {
    if (is_ascii_digit(text[examined])) store[kept++] = text[examined];
  }
  store[kept] = '\0';
  return kept;
}

const char* extract_digits(const char* text) {
  extract_digits_into(text, kDigitsExamined, digit_string);
  return digit_string;
}
