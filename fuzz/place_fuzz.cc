// The place list: the first two bytes of the input are the area (any 16-bit
// value), the rest is VEKWHERE.LST. The place line is what the plain
// restatement of the lookup gives, and its place is text of the list.

#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "reference_model.h"
#include "refdata/place.h"
#include "report/report.h"

namespace {

const std::string kIssuedIn = "\nThis Social Security Number was issued in ";

std::string expected_place_line(const std::vector<std::string>& lines, std::int16_t area) {
  for (const std::string& whole : lines) {
    std::string_view line = up_to_nul(whole);
    std::size_t first = line.find(':');
    if (first == std::string_view::npos) continue;
    std::size_t second = line.find(':', first + 1);
    if (second == std::string_view::npos) continue;
    if (model_decimal_field(line.substr(first + 1, second - first - 1)) < area) continue;
    if (model_decimal_field(line.substr(0, first)) > area) return "";
    return kIssuedIn + std::string(line.substr(second + 1)) + "\n";
  }
  return "";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  enter_scratch_dir();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  auto area = static_cast<std::int16_t>(data[0] | data[1] << 8);
  std::string_view raw(reinterpret_cast<const char*>(data) + 2, size - 2);
  put_file(kPlaceFileName, raw);
  std::string text = text_mode_bytes(raw);
  std::string expected = expected_place_line(examined_lines(text), area);

  Capture out;
  start_capture(&out);
  DataError error;
  Lookup answer = report_place_of_issue(out.stream, area, &error);
  std::string printed = finish_capture(&out);
  FUZZ_CHECK(answer == (expected.empty() ? Lookup::not_found : Lookup::found));
  FUZZ_CHECK(printed == expected);
  if (!printed.empty()) {
    std::string place = printed.substr(kIssuedIn.size(), printed.size() - kIssuedIn.size() - 1);
    FUZZ_CHECK(place.size() <= 127);
    FUZZ_CHECK(text.find(place) != std::string::npos);
  }
  return 0;
}
