#include "number/fields.h"

#include <cassert>
#include <cstring>

#include "number/decimal_field.h"
#include "number/digits.h"

namespace {

std::int16_t digit(char c) { return static_cast<std::int16_t>(c - '0'); }

}  // namespace

NumberFields compute_fields(const char* nine_digits) {
  assert(std::strlen(nine_digits) == kNumberDigits);
  const char* d = nine_digits;
  NumberFields fields;
  fields.area = static_cast<std::int16_t>(100 * digit(d[0]) + 10 * digit(d[1]) + digit(d[2]));
  fields.group = static_cast<std::int16_t>(10 * digit(d[3]) + digit(d[4]));
  fields.serial = decimal_field_value(d + 5);
  return fields;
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
