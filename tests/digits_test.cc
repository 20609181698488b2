#include "number/digits.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct DigitsCase {
  const char* text;
  const char* digits;
};

TEST(ExtractDigits, KeepsOnlyAsciiDigitsOfTheFirst32Characters) {
  const DigitsCase cases[] = {
      {"123-45-6789", "123456789"},
      {"123456789", "123456789"},
      {"123 45 6789", "123456789"},
      {"123/45/6789", "123456789"},
      {"12a3-45b-6789", "123456789"},
      {"1-2-3-4-5-6-7-8-9", "123456789"},
      {"", ""},
      {"no digits at all", ""},
      {"1234567890", "1234567890"},
      // Exactly 32 characters, the last a digit: examined.
      {"-----------------------123456789", "123456789"},
      // 33 characters: the digit in the 33rd is not examined.
      {"------------------------123456789", "12345678"},
      // Nine digits within 32, more after: only the first 32 count.
      {"123456789-----------------------99", "123456789"},
      // 0x80 and above are never digits: Latin-1 superscripts, UTF-8
      // Arabic-Indic and full-width digits.
      {"\xb9\xb2\xb3" "123-45-6789", "123456789"},
      {"\xd9\xa1\xd9\xa2" "123-45-6789", "123456789"},
      {"\xef\xbc\x91" "23-45-6789", "23456789"},
  };
  for (const DigitsCase& c : cases) {
    EXPECT_STREQ(extract_digits(c.text), c.digits) << "text: " << c.text;
  }
}

TEST(ExtractDigits, EachCallOverwritesTheOneStore) {
  const char* first = extract_digits("123-45-6789");
  const char* second = extract_digits("9-8");
  EXPECT_EQ(first, second);
  EXPECT_STREQ(first, "98");
}

TEST(ExtractDigits, ThirtyTwoDigitsFillTheStore) {
  std::string text(40, '7');
  EXPECT_EQ(std::string(extract_digits(text.c_str())), std::string(32, '7'));
}

}  // namespace
