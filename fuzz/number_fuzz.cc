// The argument: digit extraction, the fields, their rules, the issuing order,
// and the decimal field value on any text.

#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "number/decimal_field.h"
#include "number/digits.h"
#include "number/fields.h"
#include "number/group_rank.h"
#include "reference_model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An argument is a C string: it ends at its first NUL.
  std::string argument(reinterpret_cast<const char*>(data), size);
  std::string_view text = up_to_nul(argument);

  std::string expected;
  for (std::size_t k = 0; k < text.size() && k < kDigitsExamined; ++k) {
    if (text[k] >= '0' && text[k] <= '9') expected += text[k];
  }
  const char* digits = extract_digits(argument.c_str());
  FUZZ_CHECK(std::strlen(digits) <= kDigitsExamined);
  FUZZ_CHECK(digits == expected);

  FUZZ_CHECK(decimal_field_value(argument.c_str()) == model_decimal_field(text));

  if (expected.size() == kNumberDigits) {
    NumberFields fields = compute_fields(digits);
    FUZZ_CHECK(fields.area == std::stoi(expected.substr(0, 3)));
    FUZZ_CHECK(fields.group == std::stoi(expected.substr(3, 2)));
    FUZZ_CHECK(fields.serial == std::stoi(expected.substr(5, 4)));
    bool valid = fields.area >= 1 && fields.area <= 728 && fields.group != 0 && fields.serial != 0;
    FUZZ_CHECK(apply_field_rules(fields) == (valid ? 1 : 0));
    FUZZ_CHECK(group_rank(fields.group) == model_group_rank(fields.group));
  }
  // The quick reading of common spellings, on the same bytes.
  NumberFields quick;
  if (common_spelling_fields(reinterpret_cast<const char*>(data), size, &quick)) {
    FUZZ_CHECK(expected.size() == kNumberDigits);
    NumberFields fields = compute_fields(expected.c_str());
    FUZZ_CHECK(quick.area == fields.area && quick.group == fields.group &&
               quick.serial == fields.serial);
  }
  if (size >= 1) {
    // Any byte may stand in the high-group table.
    FUZZ_CHECK(group_rank(data[0]) == model_group_rank(data[0]));
  }
  return 0;
}
