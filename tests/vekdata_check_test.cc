/*
 * Tests check_data_dir by writing data files into a scratch directory and comparing its report,
 * line order included, with the text expected. The damage cases start from the files of
 * write_good_files and replace one or more of them, so that what is reported comes from the
 * replacement. check_here looks at the current directory, which is why a ScratchDir must be alive
 * before files are written. Cases for the dating file also build on good_dates, which a damage
 * function then alters.
 */
#include "check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scratch_dir.h"

namespace {

// The 737 bytes of VEKHIGH.DAT are an 8-byte header and one entry for each area from 000 to 728.
// VEKDATES.DAT is left out: GoodFilesPass shows that a directory without it is accepted.
void write_good_files() {
  write_file("VEKHIGH.DAT", high_group_file(737, all_issued));
  write_file("FAKEVEKS.LST", "078051120 Woolworth wallet card\n");
  write_file("VEKWHERE.LST", "001:003:New Hampshire\n004:007:Maine\n");
  write_file("VEKWHEN.DAT", year_file({{1, 9, 36, 50}, {1, 99, 50, 51}, {2, 99, 40, 40}}));
}

// Files are named as the system joins "." and a name: ./X, or .\X on Windows.
std::string named_here(std::string problems) {
#if defined(_WIN32)
  // Each "./" is replaced, not just the first, since a report can have several lines and one line
  // can name two files.
  for (std::size_t at = 0; (at = problems.find("./", at)) != std::string::npos; at += 2) {
    problems[at + 1] = '\\';
  }
#endif
  return problems;
}

std::string check_here() {
  std::FILE* out = scratch_stream();
  int problems = check_data_dir(".", out);
  std::string text = stream_contents(out);
  // The count must be zero exactly when nothing was written; beyond that its value is not
  // compared.
  EXPECT_EQ(problems == 0, text.empty());
  return text;
}

TEST(CheckDataDir, GoodFilesPass) {
  ScratchDir dir;
  write_good_files();
  EXPECT_EQ(check_here(), "");
}

TEST(CheckDataDir, NamesEachProblemWithItsFileAndPlace) {
  struct Damaged {
    const char* file;
    std::string content;
    std::string problems;
  };
  // The offsets follow from the layouts. An area's entry lies at 8 plus its number, so area 012 is
  // at 20 and area 728 at 736; a year record takes 5 bytes, so the second starts at 5. A file of
  // 740 bytes has 3 beyond the entry at 736. Year 5 means 2005 and 98 means 1998, which is why
  // that range runs backwards. The long VEKWHERE.LST line has 8 + 130 = 138 characters.
  const Damaged cases[] = {
      {"VEKHIGH.DAT", high_group_file(735, all_issued),
       "./VEKHIGH.DAT: 735 bytes, shorter than 736\n"},
      {"VEKHIGH.DAT", high_group_file(740, all_issued),
       "./VEKHIGH.DAT: 3 bytes after offset 736 are never read\n"},
      {"VEKHIGH.DAT", high_group_file(737, [](int area) { return area == 12 ? 100 : 99; }),
       "./VEKHIGH.DAT: offset 20: area 012 has group 100, above 99\n"},
      // The first and the last area that are read; area 000's entry never is.
      {"VEKHIGH.DAT", high_group_file(737, [](int area) { return area == 1 ? 200 : 99; }),
       "./VEKHIGH.DAT: offset 9: area 001 has group 200, above 99\n"},
      {"VEKHIGH.DAT", high_group_file(737, [](int area) { return area == 728 ? 255 : 99; }),
       "./VEKHIGH.DAT: offset 736: area 728 has group 255, above 99\n"},
      {"VEKHIGH.DAT", high_group_file(737, [](int area) { return area == 0 ? 255 : 99; }), ""},
      // 736 bytes are the least there may be: area 727's byte is the last.
      {"VEKHIGH.DAT", high_group_file(736, all_issued), ""},
      {"VEKHIGH.DAT", high_group_file(736, [](int area) { return area == 727 ? 150 : 99; }),
       "./VEKHIGH.DAT: offset 735: area 727 has group 150, above 99\n"},
      {"VEKWHEN.DAT", year_file({{1, 9, 36, 50}}) + "xy",
       "./VEKWHEN.DAT: offset 5: incomplete last record\n"},
      {"VEKWHEN.DAT", year_file({{2, 9, 36, 50}, {1, 9, 36, 50}}),
       "./VEKWHEN.DAT: offset 5: area 001 after area 002\n"},
      {"VEKWHEN.DAT", year_file({{1, 10, 36, 50}, {1, 9, 36, 50}}),
       "./VEKWHEN.DAT: offset 5: group 09 of area 001 does not come after group 10\n"},
      {"VEKWHEN.DAT", year_file({{1, 9, 36, 50}, {1, 9, 50, 51}}),
       "./VEKWHEN.DAT: offset 5: group 09 of area 001 does not come after group 09\n"},
      {"VEKWHEN.DAT", year_file({{0, 9, 36, 50}, {1, 9, 36, 50}}),
       "./VEKWHEN.DAT: offset 0: area 0 is outside 001-728\n"},
      {"VEKWHEN.DAT", year_file({{1, 9, 36, 100}}),
       "./VEKWHEN.DAT: offset 0: group 9, first year 36 or last year 100 is outside 0-99\n"},
      {"VEKWHEN.DAT", year_file({{1, 9, 5, 98}}),
       "./VEKWHEN.DAT: offset 0: first year 2005 is after last year 1998\n"},
      {"VEKWHEN.DAT", year_file({{729, 9, 36, 50}}),
       "./VEKWHEN.DAT: offset 0: area 729 is outside 001-728\n"},
      {"VEKWHERE.LST", "001:003:A\n003:007:B\n",
       "./VEKWHERE.LST:2: range 3-7 overlaps the range ending at 3\n"},
      {"VEKWHERE.LST", "004:007:B\n001:003:A\n",
       "./VEKWHERE.LST:2: high bound 3 does not ascend from 7\n"},
      {"VEKWHERE.LST", "001-003 A\n", "./VEKWHERE.LST:1: not a range: it needs two colons\n"},
      {"VEKWHERE.LST", "009:003:A\n", "./VEKWHERE.LST:1: low bound 9 above high bound 3\n"},
      {"VEKWHERE.LST", "001:003:A\n004:007:B",
       "./VEKWHERE.LST:2: no line feed at the end, so the line is never read\n"},
      {"VEKWHERE.LST", "001:003:" + std::string(130, 'p') + "\n004:007:B\n",
       "./VEKWHERE.LST:1: longer than 127 characters\n"},
      {"FAKEVEKS.LST", "078051120\n078-05-1120\n 078051120\n",
       "./FAKEVEKS.LST:2: does not start with nine digits\n"
       "./FAKEVEKS.LST:3: does not start with nine digits\n"},
      {"FAKEVEKS.LST", "07805112\n", "./FAKEVEKS.LST:1: does not start with nine digits\n"},
  };
  for (const Damaged& c : cases) {
    ScratchDir dir;
    write_good_files();
    write_file(c.file, c.content);
    EXPECT_EQ(check_here(), named_here(c.problems)) << c.file;
  }
}

TEST(CheckDataDir, AnUnfinishedBuild) {
  ScratchDir dir;
  write_good_files();
  // Leftover .new files are reported although the finished files beside them are good, and both
  // names share one line.
  write_file("VEKWHEN.DAT.new", "part of a build");
  write_file("VEKDATES.DAT.new", "part of a build");
  EXPECT_EQ(check_here(), named_here("./VEKWHEN.DAT.new, ./VEKDATES.DAT.new: an unfinished "
                                     "build: run vekdata build again\n"));
}

TEST(CheckDataDir, MissingFiles) {
  ScratchDir dir;
  EXPECT_EQ(check_here(), named_here("./VEKHIGH.DAT: No such file or directory\n"
                                     "./FAKEVEKS.LST: No such file or directory\n"
                                     "./VEKWHERE.LST: No such file or directory\n"
                                     "./VEKWHEN.DAT: No such file or directory\n"));
  std::filesystem::create_directory("VEKHIGH.DAT");
  std::string directory = named_here("./VEKHIGH.DAT: ") + kDirectoryReason + "\n";
  // Only the start is compared: the other three files are still missing and have lines of their
  // own.
  EXPECT_EQ(check_here().substr(0, directory.size()), directory);
}

// A dating file that agrees with write_good_files' VEKHIGH.DAT, once that
// has the date of its newest list.
IssueDates good_dates() {
  // List index 0 is 2011-05-27 and index 1 is 2011-06-24; the damage cases below use these
  // indexes.
  IssueDates dates = undated({20110527, 20110624});
  for (int area = 1; area <= 728; ++area) {
    // Group 99 comes last in the issuing order, so groups 01 to 99 all get list 0 as first and,
    // except 99, as later list. Area 666 stays undated, which the case "agrees" shows to be
    // accepted even though all_issued gives it group 99.
    if (area != 666) date_groups(&dates, area, 99, 0);
  }
  return dates;
}

TEST(CheckDataDir, DatingFile) {
  auto dates = [](void (*damage)(IssueDates*)) {
    // Each case damages a fresh set of dates, so changes do not add up.
    IssueDates d = good_dates();
    damage(&d);
    return issue_dates_file(d);
  };
  // VEKWHEN.DAT is write_good_files' unless a case gives its own.
  struct Damaged {
    const char* name;
    std::string content;
    std::string problems;
    std::string years = "";
  };
  const std::string good = dates([](IssueDates*) {});
  // A group's later list must be the first list of the next group in issuing order, so undating
  // group 99 alone also draws a complaint about 97. Issue years are weighed against the year of a
  // list: 2011 agrees with the list of 2011-05-27, 2012 does not. The record that ends in 12
  // covers groups 01, 03, 05, 07 and 09, hence 5 groups.
  const Damaged cases[] = {
      {"agrees", good, ""},
      {"undated where VEKHIGH.DAT has it issued, with a later list before it",
       dates([](IssueDates* d) { d->first[5][99] = kNoList; }),
       "./VEKDATES.DAT: area 005 group 97: its later list is not group 99's first\n"
       "./VEKDATES.DAT: area 005 group 99 is undated, but VEKHIGH.DAT says issued\n"},
      // Every group shown on the first list, of 2011-05-27, each next one too.
      {"years up to the lists' own", good, "",
       year_file({{1, 97, 36, 11}, {1, 99, 11, 11}, {2, 99, 40, 40}})},
      {"years past the list that shows a later group", good,
       "./VEKWHEN.DAT: years contradict VEKDATES.DAT for 5 groups, the first: area 001 group 01 "
       "issued 1936-2012, but VEKDATES.DAT shows a later group by 2011-05-27\n",
       year_file({{1, 9, 36, 12}, {1, 99, 11, 11}, {2, 99, 40, 40}})},
      // Told about as damaged, and not weighed against the dates.
      {"a damaged record", good,
       "./VEKWHEN.DAT: offset 0: group 9, first year 36 or last year 120 is outside 0-99\n",
       year_file({{1, 9, 36, 120}, {1, 99, 11, 11}, {2, 99, 40, 40}})},
      {"issued after the list that shows the group", good,
       "./VEKWHEN.DAT: years contradict VEKDATES.DAT for 1 group, the first: area 002 group 99 "
       "issued 2012-2012, but VEKDATES.DAT shows it issued by 2011-05-27\n",
       year_file({{1, 99, 11, 11}, {2, 97, 40, 40}, {2, 99, 12, 12}})},
      {"a later list for the last group", dates([](IssueDates* d) { d->later[2][99] = 1; }),
       "./VEKDATES.DAT: area 002 group 99: a later list after the last group\n"},
      {"a group shown before the one before it",
       dates([](IssueDates* d) {
         // Group 03 moves to list 1 while 05 stays on list 0. Changing the later list of 01 as
         // well keeps it in step with 03, so only the two lines about 03 and 05 appear.
         d->first[3][3] = 1;
         d->later[3][3] = 1;
         d->later[3][1] = 1;
       }),
       "./VEKDATES.DAT: area 003 group 05 shows before group 03\n"
       "./VEKDATES.DAT: area 003 group 03: its later list is not group 05's first\n"},
      {"a later list that is not the next group's first",
       dates([](IssueDates* d) { d->later[4][10] = 1; }),
       "./VEKDATES.DAT: area 004 group 10: its later list is not group 12's first\n"},
      {"undated where VEKHIGH.DAT has it issued",
       dates([](IssueDates* d) {
         d->first[5][99] = kNoList;
         // With the later list of 97 cleared too, nothing points at 99, so this case gives one
         // line where the earlier one gives two.
         d->later[5][97] = kNoList;
       }),
       "./VEKDATES.DAT: area 005 group 99 is undated, but VEKHIGH.DAT says issued\n"},
      {"dated where VEKHIGH.DAT has it not issued",
       dates([](IssueDates* d) { d->first[0][0] = 0; }),
       "./VEKDATES.DAT: area 000 group 00: bad list index\n"},
      {"another newest list", dates([](IssueDates* d) { d->list_date[1] = 20110601; }),
       "./VEKDATES.DAT: its newest list is 20110601, VEKHIGH.DAT's is 20110624\n"},
      {"cut short", issue_dates_file(good_dates()).substr(0, 1000),
       "./VEKDATES.DAT: 1000 bytes, not 181032\n"},
  };
  for (const Damaged& c : cases) {
    ScratchDir dir;
    write_good_files();
    // The header must be the date of the newest list in good_dates; the default header would not
    // match it.
    write_file("VEKHIGH.DAT", high_group_file(737, all_issued, "20110624"));
    write_file("VEKDATES.DAT", c.content);
    if (!c.years.empty()) write_file("VEKWHEN.DAT", c.years);
    EXPECT_EQ(check_here(), named_here(c.problems)) << c.name;
  }
}

}  // namespace
