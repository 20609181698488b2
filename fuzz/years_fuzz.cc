// The year table: the first three bytes of the input are the area (16 bits)
// and the group (1 to 99, as the driver passes it), the rest is VEKWHEN.DAT.
// The answer, the year line and the damage message are what the plain
// restatement of the lookup gives.

#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "reference_model.h"
#include "refdata/years.h"
#include "report/report.h"

namespace {

struct Expected {
  Lookup answer;
  std::string printed;
  std::string reason;
};

bool byte_in_range(std::uint8_t byte) { return static_cast<std::int8_t>(byte) >= 0 && byte <= 99; }

Expected expected_years(std::string_view table, std::uint16_t area, int group) {
  for (std::size_t at = 0; at + 5 <= table.size(); at += 5) {
    auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(table[at + k]); };
    unsigned record_area = b(0) | b(1) << 8;
    if (record_area > area) break;
    if (record_area != area) continue;
    if (!byte_in_range(b(2)) || !byte_in_range(b(3)) || !byte_in_range(b(4))) {
      return {Lookup::failed, "", "damaged record at offset " + std::to_string(at)};
    }
    if (model_group_rank(group) > model_group_rank(b(2))) continue;
    int first = model_full_year(b(3));
    int last = model_full_year(b(4));
    std::string line = "This Social Security Number was issued in " + std::to_string(first);
    if (first < last) line += "-" + std::to_string(last);
    return {Lookup::found, line + "\n", ""};
  }
  return {Lookup::not_found, "", ""};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  enter_scratch_dir();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  auto area = static_cast<std::uint16_t>(data[0] | data[1] << 8);
  int group = 1 + data[2] % 99;
  std::string_view table(reinterpret_cast<const char*>(data) + 3, size - 3);
  put_file(kYearFileName, table);
  Expected expected = expected_years(table, area, group);

  Capture out;
  start_capture(&out);
  DataError error{};
  Lookup answer = report_years_of_issue(out.stream, static_cast<std::int16_t>(area),
                                        static_cast<std::int16_t>(group), &error);
  std::string printed = finish_capture(&out);
  FUZZ_CHECK(answer == expected.answer);
  FUZZ_CHECK(printed == expected.printed);
  if (answer == Lookup::failed) {
    FUZZ_CHECK(error.reason == expected.reason);
    FUZZ_CHECK(std::string(error.file) == kYearFileName);
  }
  return 0;
}
