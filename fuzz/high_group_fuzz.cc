// The high-group file, whole: refused below 736 bytes; otherwise every entry
// is its byte (area 728's missing byte is 0), and the test of an area
// compares issuing ranks, with 0 meaning nothing issued.

#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "number/fields.h"
#include "reference_model.h"
#include "refdata/high_group.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  enter_scratch_dir();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  put_file(kHighGroupFileName, bytes);

  HighGroupTable table;
  DataError error{};
  bool loaded = load_high_group_table(&table, &error);
  FUZZ_CHECK(loaded == (size >= 736));
  if (!loaded) {
    FUZZ_CHECK(std::string(error.reason) == "shorter than 736 bytes");
    return 0;
  }
  for (int area = 0; area <= kHighestArea; ++area) {
    std::size_t at = 8 + static_cast<std::size_t>(area);
    FUZZ_CHECK(table.entry[area] == (at < size ? data[at] : 0));
  }
  // The test reads only its own area's entry: a few areas and groups taken
  // from the input are enough.
  for (std::size_t k = 0; k < 16; ++k) {
    int area = 1 + (data[k] * 3 + static_cast<int>(k) * 47) % kHighestArea;
    int group = 1 + data[size - 1 - k] % 99;
    int entry = table.entry[area];
    bool passes = entry != 0 && model_group_rank(group) <= model_group_rank(entry);
    FUZZ_CHECK(passes_high_group(table, static_cast<std::int16_t>(area),
                                 static_cast<std::int16_t>(group)) == passes);
  }
  return 0;
}
