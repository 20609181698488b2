#pragma once

#include <cstddef>
#include <cstdint>

#include "number/fields.h"
#include "refdata/data_file.h"

inline constexpr const char* kHighGroupFileName = "VEKHIGH.DAT";

// VEKHIGH.DAT: an 8-byte header no check uses, one byte per area 0 to 727,
// then, in files that have it, the byte of area 728.
inline constexpr std::size_t kHighGroupHeaderSize = 8;
inline constexpr std::size_t kHighGroupMinFileSize = kHighGroupHeaderSize + kHighestArea;
inline constexpr std::size_t kHighGroupFullFileSize = kHighGroupMinFileSize + 1;

// The highest group issued in each area, as a binary value; 0 when none has
// been, which is also what area 728 gets from a file without its byte.
struct HighGroupTable {
  std::uint8_t entry[kHighestArea + 1];
};

// The file's layout: decodes the first size bytes of a file (the header
// into header, when not nullptr); false when they are fewer than
// kHighGroupMinFileSize. Encodes the header and the table as a whole file.
bool decode_high_group_file(const unsigned char* bytes, std::size_t size,
                            char header[kHighGroupHeaderSize], HighGroupTable* table);
void encode_high_group_file(const char header[kHighGroupHeaderSize], const HighGroupTable& table,
                            unsigned char bytes[kHighGroupFullFileSize]);

// Fills *table (and header, when not nullptr) from the open file. On failure
// fills *error and returns false.
bool read_high_group_table(DataFile* file, char header[kHighGroupHeaderSize],
                           HighGroupTable* table, DataError* error);

// Fills *table from VEKHIGH.DAT. On failure fills *error and returns false.
bool load_high_group_table(HighGroupTable* table, DataError* error);

// Whether group has already been issued in area (1 to 728) by the table.
bool passes_high_group(const HighGroupTable& table, std::int16_t area, std::int16_t group);
