/*
 * Tells whether a group has been issued in an area, from a table with one byte an area.
 * load_high_group_table opens the file, read_high_group_table reads it in one go, and
 * decode_high_group_file turns the bytes into the table that passes_high_group looks up.
 */
#include "refdata/high_group.h"

#include <cassert>
#include <cstring>

#include "number/group_rank.h"

bool decode_high_group_file(const unsigned char* bytes, std::size_t size,
                            char header[kHighGroupHeaderSize], HighGroupTable* table) {
  if (size < kHighGroupMinFileSize) return false;
  if (header != nullptr) std::memcpy(header, bytes, kHighGroupHeaderSize);
  for (std::size_t area = 0; area <= static_cast<std::size_t>(kHighestArea); ++area) {
    std::size_t at = kHighGroupHeaderSize + area;
    // In a file of the minimum size, 736 bytes, area 728 would stand at offset 736, just past the
    // end, and gets 0.
    table->entry[area] = at < size ? bytes[at] : 0;
  }
  return true;
}

void encode_high_group_file(const char header[kHighGroupHeaderSize], const HighGroupTable& table,
                            unsigned char bytes[kHighGroupFullFileSize]) {
  std::memcpy(bytes, header, kHighGroupHeaderSize);
  std::memcpy(bytes + kHighGroupHeaderSize, table.entry, sizeof table.entry);
}

bool read_high_group_table(DataFile* file, char header[kHighGroupHeaderSize],
                           HighGroupTable* table, DataError* error) {
  unsigned char bytes[kHighGroupFullFileSize];
  std::size_t got = read_data_bytes(file, bytes, sizeof bytes);
  // Asked before the length is judged, or a read error would be reported as a file that is too
  // short.
  if (data_file_failed(file, error)) return false;
  if (!decode_high_group_file(bytes, got, header, table)) {
    set_data_error(error, file->name, "shorter than %zu bytes", kHighGroupMinFileSize);
    return false;
  }
  return true;
}

bool load_high_group_table(HighGroupTable* table, DataError* error) {
  DataFile file;
  if (!open_data_file(&file, kHighGroupFileName, FileMode::binary, error)) return false;
  bool loaded = read_high_group_table(&file, nullptr, table, error);
  close_data_file(&file);
  return loaded;
}

bool passes_high_group(const HighGroupTable& table, std::int16_t area, std::int16_t group) {
  assert(area >= 1 && area <= kHighestArea);
  std::uint8_t high = table.entry[area];
  if (high == 0) return false;
  // Compared by rank, not by number; the highest group itself passes.
  return group_rank(group) <= group_rank(high);
}
