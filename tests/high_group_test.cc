/*
 * Tests loading the high-group file and judging a group against the loaded entry. The load tests
 * write a file under the name the loader opens, inside a ScratchDir, and inspect the table or the
 * DataError. The comparison tests skip the file and set table entries by hand.
 */
#include "refdata/high_group.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "scratch_dir.h"

namespace {

// Each area's entry is its number's low byte, so every offset is visible.
int area_low_byte(int area) { return area & 0xFF; }

// A table whose every entry is a value no file gives it, so that an entry
// the load leaves unset shows.
HighGroupTable unset_table() {
  HighGroupTable table;
  std::memset(&table, 0xEE, sizeof table);
  return table;
}

TEST(LoadHighGroupTable, TakesAreasFromOffset8AndArea728FromOffset736) {
  ScratchDir dir;
  std::string bytes = high_group_file(kHighGroupFullFileSize, area_low_byte);
  bytes += "ignored bytes after area 728";
  write_file(kHighGroupFileName, bytes);
  HighGroupTable table = unset_table();
  DataError error;
  ASSERT_TRUE(load_high_group_table(&table, &error));
  // Area n is read from byte 8 + n, so area 727 comes from 735 and area 728 from 736. The extra
  // bytes appended above must change nothing.
  for (int area = 0; area <= kHighestArea; ++area) {
    ASSERT_EQ(table.entry[area], area & 0xFF) << "area " << area;
  }
}

TEST(LoadHighGroupTable, FileSizes) {
  struct SizeCase {
    // Area 727 is the last one a file must hold, at byte 735, so 736 bytes is the smallest size
    // that loads.
    std::size_t size;
    bool loads;
    int entry_728;
  };
  const SizeCase cases[] = {
      {0, false, 0},      {8, false, 0},    {735, false, 0},
      {736, true, 0},  // no byte for area 728: nothing issued there
      {737, true, 728 & 0xFF}, {100000, true, 728 & 0xFF},
  };
  for (const SizeCase& c : cases) {
    // A new folder for each size, so no file is left over from the row before.
    ScratchDir dir;
    write_file(kHighGroupFileName, high_group_file(c.size, area_low_byte));
    HighGroupTable table = unset_table();
    DataError error;
    ASSERT_EQ(load_high_group_table(&table, &error), c.loads) << "size " << c.size;
    if (c.loads) {
      EXPECT_EQ(table.entry[727], 727 & 0xFF);
      // At 736 bytes the loader has to store the 0 itself, since unset_table left 0xEE there. From
      // 737 bytes on the entry is 728 & 0xFF, which is 216.
      EXPECT_EQ(table.entry[728], c.entry_728) << "size " << c.size;
    } else {
      EXPECT_STREQ(error.file, "VEKHIGH.DAT");
      EXPECT_STREQ(error.reason, "shorter than 736 bytes");
    }
  }
}

TEST(LoadHighGroupTable, NamesTheReasonWhenTheFileCannotBeRead) {
  ScratchDir dir;
  HighGroupTable table;
  DataError error;
  ASSERT_FALSE(load_high_group_table(&table, &error));
  EXPECT_STREQ(error.file, "VEKHIGH.DAT");
  EXPECT_STREQ(error.reason, "No such file or directory");

  // A folder under the file's name exists but holds no bytes to read, so it must give a reason of
  // its own and not the one for a missing file.
  std::filesystem::create_directory(kHighGroupFileName);
  ASSERT_FALSE(load_high_group_table(&table, &error));
  EXPECT_STREQ(error.reason, kDirectoryReason);
}

struct PassCase {
  int entry;
  std::vector<int> pass;
  std::vector<int> fail;
};

TEST(PassesHighGroup, ComparesRanksInTheIssuingOrder) {
  // Groups are compared by rank and not by number, and an equal rank passes. With entry 44 (rank
  // 22) group 45 (rank 71) fails, though it is only one higher; with entry 8 (rank 53) group 98
  // (rank 49) passes.
  const PassCase cases[] = {
      {99, {1, 9, 10, 98, 2, 8, 11, 99}, {}},
      {10, {1, 3, 5, 7, 9, 10}, {12, 98, 2, 8, 11, 99}},
      {8, {1, 9, 10, 98, 2, 4, 6, 8}, {11, 13, 99}},
      {1, {1}, {3, 10, 2, 11}},
      {44, {1, 9, 10, 44}, {46, 98, 2, 11, 45}},
      {45, {1, 9, 98, 2, 8, 11, 45}, {47, 99}},
      // 0: nothing issued in the area, so no group passes.
      {0, {}, {1, 9, 10, 98, 2, 8, 11, 99}},
      // Entries above 99 rank as their parity says: 100 like 02, 101 above all.
      {100, {1, 98, 2}, {4, 11}},
      {101, {1, 98, 2, 8, 11, 99}, {}},
  };
  HighGroupTable table{};
  for (const PassCase& c : cases) {
    table.entry[123] = static_cast<std::uint8_t>(c.entry);
    for (int g : c.pass) {
      EXPECT_TRUE(passes_high_group(table, 123, static_cast<std::int16_t>(g)))
          << "entry " << c.entry << " group " << g;
    }
    for (int g : c.fail) {
      EXPECT_FALSE(passes_high_group(table, 123, static_cast<std::int16_t>(g)))
          << "entry " << c.entry << " group " << g;
    }
  }
}

TEST(PassesHighGroup, LooksUpTheNumbersOwnArea) {
  // Areas not set here stay 0, so area 727 must refuse group 01 even though its neighbour 728
  // holds 99.
  HighGroupTable table{};
  table.entry[1] = 1;
  table.entry[728] = 99;
  EXPECT_FALSE(passes_high_group(table, 1, 3));
  EXPECT_TRUE(passes_high_group(table, 728, 99));
  EXPECT_FALSE(passes_high_group(table, 727, 1));
}

}  // namespace
