/*
 * Runs tables of digit strings through the splitter, the field rules and the quick spelling
 * reader, comparing the area, group and serial that come out. The first test hands compute_fields'
 * result straight to apply_field_rules, so one row checks both. The second calls
 * common_spelling_fields alone and keeps refused spellings in the same table as accepted ones.
 */
#include "number/fields.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct FieldsCase {
  const char* digits;
  NumberFields fields;
  std::int16_t is_valid;
};

TEST(Fields, SplitsTheNineDigitsAndAppliesTheFieldRules) {
  // Areas 728 and 729 stand on either side of the upper bound, and a zero in one field is enough
  // to fail. Rows that fail still state their split: 729123456 must give area 729 before the rules
  // turn it down.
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

struct SpellingCase {
  // A std::string and not a C string, since some rows hold a NUL that size() must count.
  std::string text;
  bool common;
  NumberFields fields;
};

// Read only when the digits are exactly the nine a whole pass would keep.
TEST(Fields, CommonSpellingsReadWithoutAPassGiveTheSameFields) {
  using namespace std::string_literals;
  // Literals are broken after \xff, \x80 and \0 because the escape would otherwise take in the
  // digits behind it.
  const SpellingCase cases[] = {
      {"123-45-6789", true, {123, 45, 6789}},
      {"123456789", true, {123, 45, 6789}},
      {"123 45 6789", true, {123, 45, 6789}},
      {"000/00/0000", true, {0, 0, 0}},
      {"999\xff" "99\x80" "9999", true, {999, 99, 9999}},
      // A digit where a separator stands: ten or eleven digits.
      {"123445-6789", false, {}},
      {"123-4556789", false, {}},
      // A NUL ends the text: three or five digits.
      {"123\0" "45-6789"s, false, {}},
      {"123-45\0" "6789"s, false, {}},
      {"12345678\0"s, false, {}},
      // Any other byte among the digits.
      {"12a-45-6789", false, {}},
      {"123-4:-6789", false, {}},
      {"12345678/", false, {}},
      {"1234567890", false, {}},
      {"12345678", false, {}},
      {" 123-45-6789", false, {}},
      {"", false, {}},
  };
  for (const SpellingCase& c : cases) {
    // No row expects -1, so a field left unwritten shows up below.
    NumberFields got{-1, -1, -1};
    EXPECT_EQ(common_spelling_fields(c.text.data(), c.text.size(), &got), c.common) << c.text;
    if (!c.common) continue;
    EXPECT_EQ(got.area, c.fields.area) << c.text;
    EXPECT_EQ(got.group, c.fields.group) << c.text;
    EXPECT_EQ(got.serial, c.fields.serial) << c.text;
  }
}

}  // namespace
