// A data file held whole, read from a point: the bytes from there to its
// end and no further.

#include "held_file.h"

#include <gtest/gtest.h>

#include <string>

#include "scratch_dir.h"

namespace {

TEST(HeldFile, ReadFromAPointEndsWithTheFile) {
  ScratchDir dir;
  write_file("HELD.DAT", "0123456789");
  set_data_directory("");
  HeldFile held;
  DataError error{};
  ASSERT_TRUE(hold_data_file("HELD.DAT", &held, &error)) << error.reason;
  ASSERT_EQ(held.size, 10u);
  for (std::size_t from : {0, 4, 9, 10}) {
    DataFile file;
    read_held_file(held, from, FileMode::binary, &file);
    unsigned char bytes[32];
    std::size_t got = read_data_bytes(&file, bytes, sizeof bytes);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), got),
              std::string("0123456789").substr(from))
        << from;
  }
  release_held_file(&held);
}

}  // namespace
