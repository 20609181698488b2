#include "derive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

SsaList list_of(int date, std::initializer_list<std::pair<int, int>> pairs) {
  SsaList list;
  list.file = std::to_string(date) + ".txt";
  list.date = date;
  list.high.fill(0);
  list.line.fill(0);
  for (auto [area, group] : pairs) {
    list.high[area] = static_cast<std::int16_t>(group);
    list.line[area] = 7;
  }
  return list;
}

// Area 001 passes over group 05 and later 09; area 002 first appears in the
// third list; area 003 crosses from 98 to 02; areas 700 and 729 are railroad
// and out of range.
std::vector<SsaList> made_up_lists() {
  return {
      list_of(20040102, {{1, 7}, {3, 2}, {700, 16}, {729, 1}}),
      list_of(20031103, {{1, 3}, {3, 98}, {700, 16}}),
      list_of(20050301, {{1, 7}, {2, 1}, {3, 2}, {700, 18}}),
      list_of(20110624, {{1, 10}, {2, 1}, {3, 2}, {700, 18}, {729, 3}}),
  };
}

std::string text_of(const std::vector<YearRecord>& records) {
  std::string text;
  char line[64];
  for (const YearRecord& r : records) {
    std::snprintf(line, sizeof line, "%03u %02d %02d-%02d\n", r.area, r.group, r.first_year,
                  r.last_year);
    text += line;
  }
  return text;
}

TEST(DeriveYearRecords, WorkedByHand) {
  std::vector<SsaList> lists = made_up_lists();
  std::string error;
  ASSERT_TRUE(order_lists(&lists, &error)) << error;
  EXPECT_EQ(text_of(derive_year_records(lists)),
            // 01 and 03 were issued before the first list; 03 ran until 07
            // was reached in 2004; 05 and 07 started after the first list;
            // 09 and 10 started after the 2005 list and ran to the end.
            "001 01 36-03\n"
            "001 03 36-04\n"
            "001 05 03-04\n"
            "001 07 03-11\n"
            "001 10 05-11\n"
            // First named in the third list: started after the second.
            "002 01 04-11\n"
            // 01 to 96 before the first list, 98 until 02 was reached.
            "003 96 36-03\n"
            "003 98 36-04\n"
            "003 02 03-11\n"
            // Railroad: the latest high group, 1937-1963.
            "700 18 37-63\n");
}

TEST(DeriveHighGroupFile, TakesTheLatestList) {
  std::vector<SsaList> lists = made_up_lists();
  std::string error;
  ASSERT_TRUE(order_lists(&lists, &error)) << error;
  unsigned char bytes[kHighGroupFullFileSize];
  std::memset(bytes, 0xEE, sizeof bytes);  // so that a byte left unwritten shows
  derive_high_group_file(lists.back(), bytes);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 8), "20110624");
  EXPECT_EQ(bytes[8 + 0], 0);
  EXPECT_EQ(bytes[8 + 1], 10);
  EXPECT_EQ(bytes[8 + 2], 1);
  EXPECT_EQ(bytes[8 + 4], 0);  // not named
  EXPECT_EQ(bytes[8 + 700], 18);
  EXPECT_EQ(bytes[736], 0);  // area 728, not named
}

TEST(AreasLeftOut, CountsTheAreasAbove728TheListNames) {
  struct LeftOutCase {
    SsaList list;
    int left_out;
  };
  const LeftOutCase cases[] = {
      {list_of(20110624, {}), 0},
      {list_of(20110624, {{1, 10}, {728, 14}}), 0},
      {list_of(20110624, {{728, 14}, {729, 28}}), 1},
      {list_of(20110624, {{729, 28}, {772, 2}, {999, 1}}), 3},
  };
  for (const LeftOutCase& c : cases) EXPECT_EQ(areas_left_out(c.list), c.left_out);
}

TEST(OrderLists, RefusesAGroupThatGoesBackAndTwoListsOfOneDate) {
  // Areas above 728 too: VEKDATES.DAT dates them.
  struct Back {
    int area;
    std::string error;
  };
  const Back backs[] = {
      {5, "20031201.txt:7: area 005 goes back in the issuing order, from group 10 in "
          "20031103.txt to 09"},
      {772, "20031201.txt:7: area 772 goes back in the issuing order, from group 10 in "
            "20031103.txt to 09"},
      {999, "20031201.txt:7: area 999 goes back in the issuing order, from group 10 in "
            "20031103.txt to 09"},
  };
  std::string error;
  for (const Back& c : backs) {
    std::vector<SsaList> back = {list_of(20031103, {{c.area, 10}}),
                                 list_of(20031201, {{c.area, 9}})};
    EXPECT_FALSE(order_lists(&back, &error)) << c.area;
    EXPECT_EQ(error, c.error);
  }

  std::vector<SsaList> twice = {list_of(20031103, {}), list_of(20031103, {})};
  EXPECT_FALSE(order_lists(&twice, &error));
  EXPECT_EQ(error, "20031103.txt: the same date as 20031103.txt");
}

TEST(GroupAtRank, InvertsGroupRank) {
  const int cases[][2] = {{0, 1}, {4, 9}, {5, 10}, {49, 98}, {50, 2}, {53, 8}, {54, 11}, {98, 99}};
  for (const auto& [rank, group] : cases) EXPECT_EQ(group_at_rank(rank), group) << rank;
}

}  // namespace

namespace {

struct DatedCase {
  int area, group;
  int first, later;  // list indexes in date order, or kNoList
};

// The made-up lists by hand, in date order: 20031103, 20040102, 20050301,
// 20110624.
TEST(DeriveIssueDates, WorkedByHand) {
  std::vector<SsaList> lists = made_up_lists();
  std::string error;
  ASSERT_TRUE(order_lists(&lists, &error)) << error;
  IssueDates dates;
  derive_issue_dates(lists, &dates);
  ASSERT_EQ(dates.list_count, 4);
  EXPECT_EQ(dates.list_date[0], 20031103u);
  EXPECT_EQ(dates.list_date[3], 20110624u);
  const int none = kNoList;
  const DatedCase cases[] = {
      {1, 1, 0, 0},        // on the first list, and so was a later group
      {1, 3, 0, 1},        // the high group of the first list
      {1, 5, 1, 1},        // passed over: it and a later group first shown together
      {1, 7, 1, 3},        // held from 2004 to the last list
      {1, 9, 3, 3},        // passed over on the way to 10
      {1, 10, 3, none},    // open at the last list
      {1, 12, none, none}, // never shown
      {2, 1, 2, none},     // an area first named on the third list
      {3, 98, 0, 1},       // 98, then 02 in the issuing order
      {3, 2, 1, none},
      {3, 11, none, none},
      {700, 18, 2, none},
      {729, 1, 1, 3},      // above 728: dated all the same
      {729, 3, 3, none},
      {4, 1, none, none},  // never named
      {1, 0, none, none},  // group 00 is never issued
  };
  for (const DatedCase& c : cases) {
    EXPECT_EQ(dates.first[c.area][c.group], c.first) << c.area << "-" << c.group;
    EXPECT_EQ(dates.later[c.area][c.group], c.later) << c.area << "-" << c.group;
  }
}

TEST(DeriveIssueDates, AreasTo899AndNeverArea666) {
  std::vector<SsaList> lists = {list_of(20031103, {{666, 5}, {1, 1}, {899, 1}, {900, 1}})};
  IssueDates dates;
  derive_issue_dates(lists, &dates);
  EXPECT_EQ(dates.first[666][1], kNoList);
  EXPECT_EQ(dates.first[1][1], 0);
  EXPECT_EQ(dates.first[899][1], 0);
}

}  // namespace
