/*
 * Pins down how the year table is decoded and searched. Records are built in memory, written under
 * the table's own file name in a scratch directory and looked up through report_years_of_issue, so
 * that decoding, search, damage checks and printed text are tested as one path. The answer, the
 * text on the output stream and, for failures, the DataError are compared with expected values.
 * The loops make a new ScratchDir on each pass, so no case sees another's table.
 */
#include "refdata/years.h"

#include <gtest/gtest.h>

#include <string>

#include "report/report.h"
#include "scratch_dir.h"

namespace {

// The bytes 34 12 give area 0x1234, low byte first, and FF gives first year -1 rather than 255, so
// a range check can see it as out of range. Encoding the record again must restore the same five
// bytes.
TEST(YearRecord, EncodesAreaLittleEndianAndBytesSigned) {
  const unsigned char bytes[kYearRecordSize] = {0x34, 0x12, 0x2D, 0xFF, 0x63};
  YearRecord record = decode_year_record(bytes);
  EXPECT_EQ(record.area, 0x1234);
  EXPECT_EQ(record.group, 45);
  EXPECT_EQ(record.first_year, -1);
  EXPECT_EQ(record.last_year, 99);
  unsigned char again[kYearRecordSize];
  encode_year_record(record, again);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(again), 5), std::string(reinterpret_cast<const char*>(bytes), 5));
}

TEST(FullYear, PutsTwoDigitsFrom1936On) {
  // 36 and 35 sit on either side of the century break: 36 is the earliest year, 1936, and 35 the
  // latest, 2035.
  const int cases[][2] = {{36, 1936}, {51, 1951}, {99, 1999}, {0, 2000}, {5, 2005}, {11, 2011}, {35, 2035}};
  for (const auto& c : cases) EXPECT_EQ(full_year(static_cast<std::int8_t>(c[0])), c[1]) << c[0];
}

struct YearCase {
  const char* name;
  std::string table;
  int area;
  int group;
  Lookup answer;
  std::string out;
};

const std::string kIn = "This Social Security Number was issued in ";

TEST(ReportYearsOfIssue, TakesTheFirstRecordOfTheAreaThatReachesTheGroup) {
  const std::string table = year_file({
      {122, 99, 40, 41},
      {123, 9, 36, 50},    // odd groups 01-09
      {123, 44, 51, 52},   // even 10-44
      {123, 2, 98, 3},     // even 46-98 and 02
      {123, 99, 5, 5},     // the rest
      {124, 1, 60, 60},
  });
  // Area 123 walks the issuing order: 01 ranks below the record keyed 09, 10 comes straight after
  // 09 and falls to the record keyed 44, and 02 follows 98. For area 0x8000, a signed compare
  // would see a negative number, skip the record and find area 1 behind it; unsigned, 32768 is
  // already past area 1 and the search ends.
  const YearCase cases[] = {
      {"first record of the area", table, 123, 1, Lookup::found, kIn + "1936-1950\n"},
      {"group ranks exactly as the record", table, 123, 9, Lookup::found, kIn + "1936-1950\n"},
      {"next in the issuing order", table, 123, 10, Lookup::found, kIn + "1951-1952\n"},
      {"record keyed by 44", table, 123, 44, Lookup::found, kIn + "1951-1952\n"},
      {"span across 2000", table, 123, 98, Lookup::found, kIn + "1998-2003\n"},
      {"02 after 98", table, 123, 2, Lookup::found, kIn + "1998-2003\n"},
      {"equal years print one", table, 123, 99, Lookup::found, kIn + "2005\n"},
      {"other areas skipped", table, 124, 1, Lookup::found, kIn + "1960\n"},
      {"no group reached", table, 124, 3, Lookup::not_found, ""},
      {"no record for the area", table, 200, 1, Lookup::not_found, ""},
      {"area below every record", table, 1, 1, Lookup::not_found, ""},
      {"first later than last prints the first",
       year_file({{1, 99, 52, 51}}), 1, 5, Lookup::found, kIn + "1952\n"},
      {"later in the 1900s printed alone", year_file({{1, 99, 3, 98}}), 1, 5,
       Lookup::found, kIn + "2003\n"},
      {"incomplete last record ignored", year_file({{1, 9, 50, 51}}) + std::string("\x01\x00\x63", 3),
       1, 11, Lookup::not_found, ""},
      {"empty table", "", 1, 1, Lookup::not_found, ""},
      {"area compared unsigned",
       year_file({{0x8000, 99, 50, 50}, {1, 99, 40, 40}}), 1, 5, Lookup::not_found, ""},
      {"out-of-range record of another area not judged",
       year_file({{1, 99, 40, 40}, {2, -1, 120, -7}}), 1, 5, Lookup::found, kIn + "1940\n"},
      {"out-of-range record after the answer not reached",
       year_file({{1, 9, 40, 40}, {1, 100, 41, 41}}), 1, 5, Lookup::found, kIn + "1940\n"},
  };
  for (const YearCase& c : cases) {
    ScratchDir dir;
    write_file(kYearFileName, c.table);
    std::FILE* out = scratch_stream();
    DataError error;
    EXPECT_EQ(report_years_of_issue(out, static_cast<std::int16_t>(c.area),
                                    static_cast<std::int16_t>(c.group), &error),
              c.answer)
        << c.name;
    EXPECT_EQ(stream_contents(out), c.out) << c.name;
  }
}

TEST(ReportYearsOfIssue, CallsARecordOfTheAreaWithBytesOutOf0To99Damaged) {
  struct DamagedCase {
    TestYear record;
    const char* reason;
  };
  const DamagedCase cases[] = {
      {{1, 100, 40, 40}, "damaged record at offset 5"},
      {{1, -1, 40, 40}, "damaged record at offset 5"},
      {{1, 9, -3, 40}, "damaged record at offset 5"},
      {{1, 9, 40, 127}, "damaged record at offset 5"},
  };
  for (const DamagedCase& c : cases) {
    ScratchDir dir;
    // The record in front is keyed by group 01, which does not reach group 05, so the search must
    // move on five bytes to the damaged one; hence offset 5 in the reasons.
    std::string table = year_file({{1, 1, 40, 40}});
    table += year_file({c.record});
    write_file(kYearFileName, table);
    std::FILE* out = scratch_stream();
    DataError error;
    EXPECT_EQ(report_years_of_issue(out, 1, 5, &error), Lookup::failed);
    EXPECT_STREQ(error.file, "VEKWHEN.DAT");
    EXPECT_STREQ(error.reason, c.reason);
    EXPECT_EQ(stream_contents(out), "");
  }
}

TEST(ReportYearsOfIssue, FailsWhenTheTableIsMissingOrADirectory) {
  ScratchDir dir;
  DataError error;
  EXPECT_EQ(report_years_of_issue(stdout, 1, 1, &error), Lookup::failed);
  EXPECT_STREQ(error.reason, "No such file or directory");
  // Made after the first lookup, so that the same name is first absent and then present but not a
  // readable table.
  std::filesystem::create_directory(kYearFileName);
  EXPECT_EQ(report_years_of_issue(stdout, 1, 1, &error), Lookup::failed);
  EXPECT_STREQ(error.reason, kDirectoryReason);
}

}  // namespace
