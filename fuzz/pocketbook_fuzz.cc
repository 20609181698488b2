// The pocketbook list: the first nine bytes of the input choose the number
// (as digits), the rest is FAKEVEKS.LST. The alert is printed exactly when an
// examined line starts with the number, and nothing else ever is.

#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "number/digits.h"
#include "reference_model.h"
#include "refdata/pocketbook.h"
#include "report/report.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  enter_scratch_dir();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kNumberDigits) return 0;
  std::string digits;
  for (std::size_t k = 0; k < kNumberDigits; ++k) digits += static_cast<char>('0' + data[k] % 10);
  std::string_view raw(reinterpret_cast<const char*>(data) + kNumberDigits, size - kNumberDigits);
  put_file(kPocketbookFileName, raw);

  bool listed = false;
  for (const std::string& line : examined_lines(text_mode_bytes(raw))) {
    if (line.compare(0, kNumberDigits, digits) == 0) listed = true;
  }

  Capture out;
  start_capture(&out);
  DataError error;
  Lookup answer = check_pocketbook_list(out.stream, digits.c_str(), &error);
  std::string printed = finish_capture(&out);
  FUZZ_CHECK(answer == (listed ? Lookup::found : Lookup::not_found));
  FUZZ_CHECK(printed == (listed ? kPocketbookAlert : ""));
  return 0;
}
