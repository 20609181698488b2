/*
 * Checks parse_ssa_list on lists held in strings: the date as a yyyymmdd number, and for each area
 * its high group and the line that named it. Accepted lists vary in line ends, spacing and
 * asterisks. Refused ones each have one thing wrong, and the whole message is compared, so its
 * wording and line number are fixed here too.
 */
#include "ssa_list.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char kHeader[] =
    "\r\n\tHIGHEST GROUP ISSUED AS OF 11/03/03\r\n\r\n"
    " Anything with an asterisk is a change effective 11/03/03.\r\n"
    "the process of being issued as of the date at the top of this page.\r\n"
    "NOTE:  INDICATES GROUP CHANGE SINCE LAST MONTH.\r\n";

TEST(ParseSsaList, ReadsTheDateAndThePairsAsPublished) {
  std::string text = std::string(kHeader) +
                     "001 98  002 98 \t003 98\t004 04*\t005 04\r\n"
                     "678 22* 679 20\r\n"
                     "  \r\n"
                     "728 14  729 28\t772 02* \t\r\n";
  SsaList list;
  std::string error;
  ASSERT_TRUE(parse_ssa_list(text, "2003-11-03.txt", &list, &error)) << error;
  EXPECT_EQ(list.date, 20031103);
  const int named[][3] = {{1, 98, 7},  {2, 98, 7},  {3, 98, 7},   {4, 4, 7},   {5, 4, 7},
                          {678, 22, 8}, {679, 20, 8}, {728, 14, 10}, {729, 28, 10}, {772, 2, 10}};
  for (const auto& [area, group, line] : named) {
    EXPECT_EQ(list.high[area], group) << area;
    EXPECT_EQ(list.line[area], line) << area;
  }
  // Areas the list does not name, 666 among them, read as group 0.
  EXPECT_EQ(list.high[0], 0);
  EXPECT_EQ(list.high[666], 0);
  EXPECT_EQ(list.high[6], 0);
}

TEST(ParseSsaList, LfLineEndsAndOneDigitMonths) {
  SsaList list;
  std::string error;
  ASSERT_TRUE(parse_ssa_list("HIGHEST GROUP ISSUED AS OF 6/1/10\n001 08\n", "x.txt", &list, &error))
      << error;
  EXPECT_EQ(list.date, 20100601);
  EXPECT_EQ(list.high[1], 8);
}

TEST(ParseSsaList, RefusesDamagedLists) {
  struct Damaged {
    std::string text;
    const char* error;
  };
  const std::string dated = "AS OF 11/03/03\n";
  const Damaged cases[] = {
      {"001 98\n", "L.txt: no \"AS OF m/dd/yy\" date line"},
      {"as of 11/03/03\n001 98\n", "L.txt: no \"AS OF m/dd/yy\" date line"},
      {"AS OF 13/03/03\n", "L.txt:1: malformed date after \"AS OF\""},
      {"AS OF 00/03/03\n", "L.txt:1: malformed date after \"AS OF\""},
      {"AS OF 11/00/03\n", "L.txt:1: malformed date after \"AS OF\""},
      {"AS OF 11/32/03\n", "L.txt:1: malformed date after \"AS OF\""},
      {"AS OF 11/3\n", "L.txt:1: malformed date after \"AS OF\""},
      {"AS OF 11/03/03x\n", "L.txt:1: malformed date after \"AS OF\""},
      {"AS OF 11/03/2003\n", "L.txt:1: malformed date after \"AS OF\""},
      {dated + "AS OF 12/01/03\n", "L.txt:2: a second \"AS OF\" date (first on line 1)"},
      {dated + "001 98\t01 98\n", "L.txt:2: malformed pair at \"01 98\""},
      {dated + "001 9\n", "L.txt:2: malformed pair at \"001 9\""},
      {dated + "001 987\n", "L.txt:2: malformed pair at \"001 987\""},
      {dated + "001 98x\n", "L.txt:2: malformed pair at \"001 98x\""},
      {dated + "001 98**\n", "L.txt:2: malformed pair at \"001 98**\""},
      {dated + "00198\n", "L.txt:2: malformed pair at \"00198\""},
      {dated + "001 98 002\n", "L.txt:2: malformed pair at \"002\""},
      {dated + "001 00\n", "L.txt:2: area 001 has group 00, which is never issued"},
      {dated + "001 98\n\n005 04 001 96\n", "L.txt:4: area 001 named twice (first on line 2)"},
  };
  // A new list and error for each case, so that nothing carries over from the one before.
  for (const Damaged& c : cases) {
    SsaList list;
    std::string error;
    EXPECT_FALSE(parse_ssa_list(c.text, "L.txt", &list, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

}  // namespace
