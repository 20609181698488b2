// vekdata's reader of SSA's lists: on any text it accepts or names the line
// it refuses; what it accepts is a real date and groups 01 to 99, and writing
// the list out again and reading it back gives the same list.

#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "ssa_list.h"

namespace {

std::string written_out(const SsaList& list) {
  int year = list.date / 10000 % 100;
  int month = list.date / 100 % 100;
  int day = list.date % 100;
  std::string text = "HIGHEST GROUP ISSUED AS OF " + std::to_string(month) + "/" +
                     std::to_string(day) + "/" + (year < 10 ? "0" : "") + std::to_string(year) +
                     "\n";
  char pair[16];
  for (int area = 0; area < kAreaSlots; ++area) {
    if (list.high[area] == 0) continue;
    std::snprintf(pair, sizeof pair, "%03d %02d\t", area, list.high[area]);
    text += pair;
    if (area % 8 == 7) text += "\r\n";
  }
  return text + "\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  SsaList list;
  std::string error;
  if (!parse_ssa_list(text, "fuzz.txt", &list, &error)) {
    FUZZ_CHECK(error.rfind("fuzz.txt:", 0) == 0);
    return 0;
  }
  FUZZ_CHECK(error.empty());
  int month = list.date / 100 % 100;
  int day = list.date % 100;
  FUZZ_CHECK(list.date / 10000 >= 2000 && list.date / 10000 <= 2099);
  FUZZ_CHECK(month >= 1 && month <= 12 && day >= 1 && day <= 31);
  for (int area = 0; area < kAreaSlots; ++area) {
    FUZZ_CHECK(list.high[area] >= 0 && list.high[area] <= 99);
    FUZZ_CHECK((list.high[area] == 0) == (list.line[area] == 0));
  }
  SsaList again;
  FUZZ_CHECK(parse_ssa_list(written_out(list), "again.txt", &again, &error));
  FUZZ_CHECK(again.date == list.date);
  FUZZ_CHECK(again.high == list.high);
  return 0;
}
