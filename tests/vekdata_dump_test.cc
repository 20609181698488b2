#include "dump.h"

#include <gtest/gtest.h>

#include <string>

#include "scratch_dir.h"

namespace {

std::string dump(const char* name, const std::string& bytes) {
  ScratchDir dir;
  write_file(name, bytes);
  std::FILE* out = std::tmpfile();
  std::string error;
  EXPECT_TRUE(dump_data_file(name, out, &error)) << error;
  return stream_contents(out);
}

TEST(DumpDataFile, YearTableOneLinePerRecord) {
  EXPECT_EQ(dump("VEKWHEN.DAT", year_file({{1, 98, 36, 3}, {728, 14, 37, 63}, {2, -1, 0, 0}}) + "x"),
            "area 001 group 98 years 36-03 (1936-2003)\n"
            "area 728 group 14 years 37-63 (1937-1963)\n"
            "area 002 group -1 years 00-00\n"
            "offset 15 incomplete record\n");
}

TEST(DumpDataFile, HighGroupFileOneLinePerArea) {
  std::string text = dump("vekhigh.dat", high_group_file(738, [](int area) { return area % 100; }));
  EXPECT_EQ(text.substr(0, 40), "header HEADER!!\narea 000 group 00\narea 0");
  EXPECT_NE(text.find("\narea 728 group 28\noffset 737 unused 29\n"), std::string::npos);
}

TEST(DumpDataFile, RefusesOtherFiles) {
  std::string error;
  EXPECT_FALSE(dump_data_file("FAKEVEKS.LST", stdout, &error));
  EXPECT_EQ(error, "FAKEVEKS.LST: not VEKHIGH.DAT or VEKWHEN.DAT");
}

}  // namespace
