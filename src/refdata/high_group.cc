#include "refdata/high_group.h"

#include <cassert>

#include "number/group_rank.h"

bool load_high_group_table(HighGroupTable* table, DataError* error) {
  DataFile file;
  if (!open_data_file(&file, kHighGroupFileName, FileMode::binary, error)) return false;
  unsigned char bytes[kHighGroupFullFileSize];
  std::size_t got = read_data_bytes(&file, bytes, sizeof bytes);
  bool failed = data_file_failed(&file, error);
  if (!failed && got < kHighGroupMinFileSize) {
    set_data_error(error, file.name, "shorter than %zu bytes", kHighGroupMinFileSize);
    failed = true;
  }
  close_data_file(&file);
  if (failed) return false;
  for (std::size_t area = 0; area <= static_cast<std::size_t>(kHighestArea); ++area) {
    std::size_t at = kHighGroupHeaderSize + area;
    table->entry[area] = at < got ? bytes[at] : 0;
  }
  return true;
}

bool passes_high_group(const HighGroupTable& table, std::int16_t area, std::int16_t group) {
  assert(area >= 1 && area <= kHighestArea);
  std::uint8_t high = table.entry[area];
  if (high == 0) return false;
  return group_rank(group) <= group_rank(high);
}
