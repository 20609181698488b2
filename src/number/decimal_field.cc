/*
 * Reads the number in one pass over the text, building it in 16 unsigned bits and applying the
 * sign last.
 */
#include "number/decimal_field.h"

namespace {

bool is_field_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

std::int16_t decimal_field_value(const char* text) {
  while (is_field_space(*text)) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  // Unsigned arithmetic wraps modulo 2^16 by definition, so any length is safe.
  std::uint16_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    // 70000 wraps here to 4464, which is 70000 - 65536.
    value = static_cast<std::uint16_t>(value * 10u + static_cast<unsigned>(*text - '0'));
  }
  // Negation wraps too: 1 becomes 65535, which the signed cast reads as -1.
  if (negative) value = static_cast<std::uint16_t>(0u - value);
  return static_cast<std::int16_t>(value);
}
