/*
 * Checks how a line of the form low:high:place is cut, and which sentence a list of such lines
 * yields for an area. Each list is written to a scratch folder, report_place_of_issue prints to a
 * scratch stream, and both the whole output and the returned Lookup are compared. Lines are tried
 * in file order up to the first range whose high bound reaches the area, so the order of a list
 * decides its answers.
 */
#include "refdata/place.h"

#include <gtest/gtest.h>

#include <string>

#include "report/report.h"
#include "scratch_dir.h"

namespace {

TEST(SplitPlaceLine, CutsAtTheFirstTwoColons) {
  struct SplitCase {
    std::string line;
    bool range;
    const char* low;
    const char* high;
    const char* place;
  };
  const SplitCase cases[] = {
      {"001:003:New Hampshire\n", true, "001", "003", "New Hampshire\n"},
      {"1:2:A: B: C\n", true, "1", "2", "A: B: C\n"},
      {"::\n", true, "", "", "\n"},
      {":::\n", true, "", "", ":\n"},
      {"001:003\n", false, nullptr, nullptr, nullptr},
      {"New Hampshire\n", false, nullptr, nullptr, nullptr},
      {"", false, nullptr, nullptr, nullptr},
  };
  for (const SplitCase& c : cases) {
    // split_place_line takes a writable buffer, so it gets a copy, and c.line stays whole for the
    // failure messages.
    std::string line = c.line;
    PlaceLine fields;
    ASSERT_EQ(split_place_line(line.data(), &fields), c.range) << c.line;
    // Without two colons there are no fields to compare.
    if (!c.range) continue;
    EXPECT_STREQ(fields.low, c.low) << c.line;
    EXPECT_STREQ(fields.high, c.high) << c.line;
    EXPECT_STREQ(fields.place, c.place) << c.line;
  }
}

const char kList[] =
    "001:003:New Hampshire\n"
    "004:007:Maine\n"
    "  010: 034:Massachusetts\n"
    "050:134:New York: the state\n"
    "700:728:the Railroad Retirement Board\n";

struct PlaceCase {
  std::string list;
  int area;
  std::string out;
};

TEST(ReportPlaceOfIssue, PrintsThePlaceOfTheFirstRangeThatReachesTheArea) {
  const std::string skipped = "no colons at all\n001:003\n";
  // "1:2:No line feed" finds nothing because an unfinished last line is not examined. "1:2:" and
  // 123 p's make 127 characters, a full piece, which is examined; it has no line feed of its own,
  // so the output ends in one line feed instead of two. 65537 wraps to 65537 - 65536 = 1, which is
  // below area 2, so the next line answers.
  const PlaceCase cases[] = {
      {kList, 1, "\nThis Social Security Number was issued in New Hampshire\n\n"},
      {kList, 3, "\nThis Social Security Number was issued in New Hampshire\n\n"},
      {kList, 4, "\nThis Social Security Number was issued in Maine\n\n"},
      {kList, 10, "\nThis Social Security Number was issued in Massachusetts\n\n"},
      {kList, 34, "\nThis Social Security Number was issued in Massachusetts\n\n"},
      {kList, 123, "\nThis Social Security Number was issued in New York: the state\n\n"},
      {kList, 728, "\nThis Social Security Number was issued in the Railroad Retirement Board\n\n"},
      {kList, 8, ""},    // in the gap 008-009
      {kList, 135, ""},  // in the gap before 700: no later line is tried
      // The first range that reaches the area ends the scan, though it
      // starts above it and a later line covers it.
      {"005:010:Starts above\n001:009:Covers\n", 3, ""},
      {std::string(kList) + "729:999:Nowhere\n", 500, ""},
      {"001:003:Too low\n", 4, ""},  // above the last range
      {skipped + "001:003:Found after skipping\n", 2,
       "\nThis Social Security Number was issued in Found after skipping\n\n"},
      {"1:2:No line feed", 1, ""},
      {"1:2:" + std::string(123, 'p'), 1,
       "\nThis Social Security Number was issued in " + std::string(123, 'p') + "\n"},
      // Bounds past 16 bits wrap: 65537 is 1, so area 1 is beyond it.
      {"0:65537:Wrapped\n0:5:Five\n", 2, "\nThis Social Security Number was issued in Five\n\n"},
      {"-5:+5:Signed\n", 5, "\nThis Social Security Number was issued in Signed\n\n"},
      {"::Empty bounds\n", 1, ""},
  };
  for (const PlaceCase& c : cases) {
    ScratchDir dir;
    write_file(kPlaceFileName, c.list);
    std::FILE* out = scratch_stream();
    DataError error;
    Lookup answer = report_place_of_issue(out, static_cast<std::int16_t>(c.area), &error);
    // Output and answer have to agree: a row that expects no text also expects not_found, never
    // failed.
    EXPECT_EQ(answer, c.out.empty() ? Lookup::not_found : Lookup::found) << c.list << c.area;
    EXPECT_EQ(stream_contents(out), c.out) << "area " << c.area << " list " << c.list;
  }
}

TEST(ReportPlaceOfIssue, FailsWhenTheListIsMissing) {
  ScratchDir dir;
  DataError error;
  EXPECT_EQ(report_place_of_issue(stdout, 1, &error), Lookup::failed);
  EXPECT_STREQ(error.file, "VEKWHERE.LST");
}

}  // namespace
