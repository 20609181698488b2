#include "number/fields.h"

#include <cassert>
#include <cstring>

#include "number/digits.h"

namespace {

std::int16_t digit(char c) { return static_cast<std::int16_t>(c - '0'); }

// Ten and above for a byte that is no ASCII digit.
unsigned digit_value(char c) { return static_cast<unsigned char>(c) - unsigned{'0'}; }

}  // namespace

NumberFields compute_fields(const char* nine_digits) {
  assert(std::strlen(nine_digits) == kNumberDigits);
  const char* d = nine_digits;
  NumberFields fields;
  fields.area = static_cast<std::int16_t>(100 * digit(d[0]) + 10 * digit(d[1]) + digit(d[2]));
  fields.group = static_cast<std::int16_t>(10 * digit(d[3]) + digit(d[4]));
  // What reading the four digits as a decimal field gives.
  fields.serial = static_cast<std::int16_t>(1000 * digit(d[5]) + 100 * digit(d[6]) +
                                            10 * digit(d[7]) + digit(d[8]));
  return fields;
}

bool common_spelling_fields(const char* text, std::size_t length, NumberFields* fields) {
  // Where the nine digits stand in each spelling.
  static constexpr std::size_t kSeparated[kNumberDigits] = {0, 1, 2, 4, 5, 7, 8, 9, 10};
  static constexpr std::size_t kPlain[kNumberDigits] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  const std::size_t* at;
  if (length == kNumberDigits) {
    at = kPlain;
  } else if (length == kNumberDigits + 2 && digit_value(text[3]) >= 10 && text[3] != '\0' &&
             digit_value(text[6]) >= 10 && text[6] != '\0') {
    at = kSeparated;
  } else {
    return false;
  }
  unsigned v[kNumberDigits];
  bool other = false;
  for (std::size_t k = 0; k < kNumberDigits; ++k) {
    v[k] = digit_value(text[at[k]]);
    other |= v[k] >= 10;
  }
  if (other) return false;
  fields->area = static_cast<std::int16_t>(100 * v[0] + 10 * v[1] + v[2]);
  fields->group = static_cast<std::int16_t>(10 * v[3] + v[4]);
  fields->serial = static_cast<std::int16_t>(1000 * v[5] + 100 * v[6] + 10 * v[7] + v[8]);
  return true;
}

unsigned failed_field_rules(const NumberFields& fields) {
  unsigned failed = 0;
  if (fields.area == 0) failed |= kAreaRule;
  if (fields.area > kHighestArea) failed |= kAreaRule;
  if (fields.group == 0) failed |= kGroupRule;
  if (fields.serial == 0) failed |= kSerialRule;
  return failed;
}

std::int16_t apply_field_rules(const NumberFields& fields) {
  return failed_field_rules(fields) == 0 ? 1 : 0;
}
