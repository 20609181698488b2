#include "number/fields.h"

#include <gtest/gtest.h>

namespace {

struct FieldsCase {
  const char* digits;
  NumberFields fields;
  std::int16_t is_valid;
};

TEST(Fields, SplitsTheNineDigitsAndAppliesTheFieldRules) {
  const FieldsCase cases[] = {
      {"123456789", {123, 45, 6789}, 1},
      {"001010001", {1, 1, 1}, 1},
      {"728123456", {728, 12, 3456}, 1},
      {"728999999", {728, 99, 9999}, 1},
      {"000123456", {0, 12, 3456}, 0},
      {"729123456", {729, 12, 3456}, 0},
      {"999123456", {999, 12, 3456}, 0},
      {"123004567", {123, 0, 4567}, 0},
      {"123450000", {123, 45, 0}, 0},
      {"000000000", {0, 0, 0}, 0},
  };
  for (const FieldsCase& c : cases) {
    NumberFields got = compute_fields(c.digits);
    EXPECT_EQ(got.area, c.fields.area) << c.digits;
    EXPECT_EQ(got.group, c.fields.group) << c.digits;
    EXPECT_EQ(got.serial, c.fields.serial) << c.digits;
    EXPECT_EQ(apply_field_rules(got), c.is_valid) << c.digits;
  }
}

}  // namespace
