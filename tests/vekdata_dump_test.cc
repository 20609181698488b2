/*
 * Pins the exact text that dump_data_file prints for year tables, high-group files and dating
 * files, and how it tells them apart by name or content. A dump helper writes made-up bytes to a
 * scratch file, dumps it into a stream and returns the text, which the tests compare whole or in
 * part. Tests of refusals call dump_data_file directly and check its error.
 */
#include "dump.h"

#include <gtest/gtest.h>

#include <string>

#include "scratch_dir.h"

namespace {

std::string dump(const char* name, const std::string& bytes) {
  ScratchDir dir;
  write_file(name, bytes);
  std::FILE* out = scratch_stream();
  std::string error;
  EXPECT_TRUE(dump_data_file(name, out, &error)) << error;
  return stream_contents(out);
}

TEST(DumpDataFile, YearTableOneLinePerRecord) {
  // Three records end at offset 15, so a record takes five bytes and the added "x" is the start of
  // a fourth. Year 36 reads as 1936 and 3 as 2003, while 00-00 gets no years in brackets.
  EXPECT_EQ(dump("VEKWHEN.DAT", year_file({{1, 98, 36, 3}, {728, 14, 37, 63}, {2, -1, 0, 0}}) + "x"),
            "area 001 group 98 years 36-03 (1936-2003)\n"
            "area 728 group 14 years 37-63 (1937-1963)\n"
            "area 002 group -1 years 00-00\n"
            "offset 15 incomplete record\n");
}

TEST(DumpDataFile, HighGroupFileOneLinePerArea) {
  // Areas start at offset 8, so area 728 is byte 736 and byte 737 is one too many; it holds 729 %
  // 100 = 29.
  std::string text = dump("vekhigh.dat", high_group_file(738, [](int area) { return area % 100; }));
  EXPECT_EQ(text.substr(0, 40), "header HEADER!!\narea 000 group 00\narea 0");
  EXPECT_NE(text.find("\narea 728 group 28\noffset 737 unused 29\n"), std::string::npos);
}

// A high-group file as vekdata writes it: its header a date.
std::string dated_high_group_file(std::size_t size) {
  // The date is as long as the eight header bytes dropped, so the size stays as asked.
  return "20110624" + high_group_file(size, [](int area) { return area % 100; }).substr(8);
}

TEST(DumpDataFile, OtherNamesAreToldByContent) {
  std::string undated = dated_high_group_file(737);
  undated[7] = 'x';
  struct Case {
    const char* name;
    std::string bytes;
    bool high;  // else dumped as a year table
  };
  // Under another name, both a date as header and a size of 736 or 737 are needed; VEKWHEN.DAT is
  // a year table whatever it holds.
  const Case cases[] = {
      {"table.bin", dated_high_group_file(737), true},
      {"table.bin", dated_high_group_file(736), true},
      {"table", dated_high_group_file(738), false},
      {"table.bin", undated, false},
      {"VEKWHEN.DAT", dated_high_group_file(737), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dump(c.name, c.bytes).rfind("header 2011", 0) == 0, c.high)
        << c.name << ", " << c.bytes.size() << " bytes";
  }
}

TEST(DumpDataFile, SaysWhyAFileCannotBeRead) {
  ScratchDir dir;
  std::string error;
  EXPECT_FALSE(dump_data_file("FAKEVEKS.LST", stdout, &error));
  EXPECT_EQ(error, "FAKEVEKS.LST: No such file or directory");
}

TEST(DumpDataFile, DatingFileItsListsThenEachDatedGroup) {
  // Dating area 1 up to group 03 on list 0 dates 01 too; reaching 05 on list 1 then gives 03 its
  // later date.
  IssueDates dates = undated({20031103, 20031201});
  date_groups(&dates, 1, 3, 0);
  date_groups(&dates, 1, 5, 1);
  date_groups(&dates, 899, 1, 1);
  const std::string want =
      "list 0 2003-11-03\n"
      "list 1 2003-12-01\n"
      "area 001 group 01 first 2003-11-03 later 2003-11-03\n"
      "area 001 group 03 first 2003-11-03 later 2003-12-01\n"
      "area 001 group 05 first 2003-12-01 later -\n"
      "area 899 group 01 first 2003-12-01 later -\n";
  // By its name, or by its content under any other.
  EXPECT_EQ(dump("vekdates.dat", issue_dates_file(dates)), want);
  EXPECT_EQ(dump("dates.bin", issue_dates_file(dates)), want);
}

TEST(DumpDataFile, ADatingFileThatIsDamagedIsSaidSo) {
  ScratchDir dir;
  write_file("VEKDATES.DAT", "20110624 not a dating file");
  std::string error;
  EXPECT_FALSE(dump_data_file("VEKDATES.DAT", stdout, &error));
  EXPECT_EQ(error, "VEKDATES.DAT: 26 bytes, not 181032");
}

}  // namespace
