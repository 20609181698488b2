/*
 * Compares digits only, so dashes or spaces inside a field can't hide a number, while digits in
 * neighbouring fields are never joined.
 */
#include "no_five_digits.h"

#include <gtest/gtest.h>

namespace {

std::string digits_of(const std::string& text) {
  std::string digits;
  for (char c : text) {
    if (c >= '0' && c <= '9') digits += c;
  }
  return digits;
}

}  // namespace

void expect_no_five_digits(const std::string& text, const std::vector<std::string>& numbers,
                           const std::string& what) {
  std::vector<std::string> fields(1);
  for (char c : text) {
    if (c == '\t' || c == ',' || c == '\n') fields.emplace_back();
    if (c >= '0' && c <= '9') fields.back() += c;
  }
  for (const std::string& n : numbers) {
    std::string digits = digits_of(n);
    // 123456789 is tried as 12345, 23456 and so on to 56789; a number with fewer than 5 digits is
    // never tried.
    for (std::size_t k = 0; k + 5 <= digits.size(); ++k) {
      for (const std::string& field : fields) {
        EXPECT_EQ(field.find(digits.substr(k, 5)), std::string::npos) << what << ": " << n;
      }
    }
  }
}
