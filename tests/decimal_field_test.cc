/*
 * Runs decimal_field_value over a table of texts and checks the signed 16-bit value each gives:
 * leading blanks are passed over, one sign is taken, digits are read up to the first other
 * character, and no digits give 0.
 */
#include "number/decimal_field.h"

#include <gtest/gtest.h>

namespace {

struct DecimalCase {
  const char* text;
  std::int16_t value;
};

TEST(DecimalFieldValue, ReadsTheLeadingNumberWrappedTo16Bits) {
  // 32768 is 0x8000, which reads as -32768; 65537 - 65536 leaves 1, and -32769 + 65536 gives
  // 32767.
  const DecimalCase cases[] = {
      {"6789", 6789},
      {"0000", 0},
      {"728:", 728},
      {"  42", 42},
      {" \t\n\v\f\r7", 7},
      {"+5", 5},
      {"-5", -5},
      {"- 5", 0},   // no space after the sign
      {"+-5", 0},
      {"", 0},
      {"abc", 0},
      {"12abc", 12},
      {"  -0012x", -12},
      {"32767", 32767},
      {"32768", -32768},
      {"65535", -1},
      {"65536", 0},
      {"65537", 1},
      {"-32768", -32768},
      {"-32769", 32767},
      {"-65536", 0},
      // Any length wraps exactly: (10^20 - 1) mod 2^16 is 0xFFFF.
      {"99999999999999999999", static_cast<std::int16_t>(0xFFFF)},
      // 123456789012 = 0x1CBE991A14: low 16 bits 0x1A14.
      {"123456789012", 0x1A14},
      {"000000000000000000000000000000000000000000000000000000000000000000042", 42},
  };
  for (const DecimalCase& c : cases) {
    EXPECT_EQ(decimal_field_value(c.text), c.value) << "text: \"" << c.text << "\"";
  }
}

}  // namespace
