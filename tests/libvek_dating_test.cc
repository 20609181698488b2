// vek_date: what a number can be today, and when its group was issued, on
// the shipped data (against SSA's lists themselves, read here) and on small
// dating files made for each case, and the dating files vek_open refuses.

#include "vek/vek.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "derive.h"
#include "fixture_data.h"
#include "number/group_rank.h"
#include "scratch_dir.h"
#include "ssa_list.h"

namespace {

// Text that is not a number needs no path of its own: vek_date fills the dating for it too, with
// VEK_TODAY_MALFORMED and both dates 0.
vek_dating date_of(const vek_data* data, const std::string& text) {
  vek_dating dating;
  vek_date(data, text.data(), text.size(), &dating);
  return dating;
}

struct TodayCase {
  std::string text;
  int today;
  // Dates written as yyyymmdd numbers. issued_after is the last list before the group appeared and
  // issued_by the first list showing a later group; 0 means there is no such list.
  long issued_after, issued_by;
};

void expect_dates(const vek_data* data, const std::vector<TodayCase>& cases) {
  for (const TodayCase& c : cases) {
    vek_dating got = date_of(data, c.text);
    EXPECT_EQ(got.today, c.today) << c.text;
    EXPECT_EQ(got.issued_after, c.issued_after) << c.text;
    EXPECT_EQ(got.issued_by, c.issued_by) << c.text;
  }
}

// The source tree's data, where the tests can see it: not under Wine, which
// names the build's paths otherwise.
bool shipped_data_here() { return std::filesystem::exists(VEK_SOURCE_DIR "/data/VEKDATES.DAT"); }

vek_data* open_shipped() {
  char message[256];
  vek_data* data = vek_open(VEK_SOURCE_DIR "/data", message, sizeof message);
  // Only EXPECT can be used in a function that returns a value, so callers must still check for
  // null before using the result.
  EXPECT_NE(data, nullptr) << message;
  return data;
}

TEST(Dating, TodayOnTheShippedData) {
  if (!shipped_data_here()) GTEST_SKIP() << "no shipped data at " VEK_SOURCE_DIR;
  vek_data* data = open_shipped();
  ASSERT_NE(data, nullptr);
  // For 001-08 the list of 20081001 is the last without the group and that of 20100802 the first
  // with a later one. A group still open at the last list has no second date, as 001-11 shows.
  expect_dates(data, {
      {"12-34", VEK_TODAY_MALFORMED, 0, 0},
      {"", VEK_TODAY_MALFORMED, 0, 0},
      {"000-12-3456", VEK_TODAY_IMPOSSIBLE, 0, 0},
      {"666-12-3456", VEK_TODAY_IMPOSSIBLE, 0, 0},
      {"123-00-4567", VEK_TODAY_IMPOSSIBLE, 0, 0},
      {"123-45-0000", VEK_TODAY_IMPOSSIBLE, 0, 0},
      // ITIN groups, and those just outside them.
      {"900-50-1234", VEK_TODAY_ITIN, 0, 0},
      {"949-65-1234", VEK_TODAY_ITIN, 0, 0},
      {"999-70-1234", VEK_TODAY_ITIN, 0, 0},
      {"900-88-1234", VEK_TODAY_ITIN, 0, 0},
      {"900-90-1234", VEK_TODAY_ITIN, 0, 0},
      {"900-92-1234", VEK_TODAY_ITIN, 0, 0},
      {"900-94-1234", VEK_TODAY_ITIN, 0, 0},
      {"900-99-1234", VEK_TODAY_ITIN, 0, 0},
      {"900-49-1234", VEK_TODAY_IMPOSSIBLE, 0, 0},
      {"900-66-1234", VEK_TODAY_IMPOSSIBLE, 0, 0},
      {"900-69-1234", VEK_TODAY_IMPOSSIBLE, 0, 0},
      {"900-89-1234", VEK_TODAY_IMPOSSIBLE, 0, 0},
      {"900-93-1234", VEK_TODAY_IMPOSSIBLE, 0, 0},
      {"900-01-1234", VEK_TODAY_IMPOSSIBLE, 0, 0},
      {"900-70-0000", VEK_TODAY_IMPOSSIBLE, 0, 0},  // serial 0000 comes first
      // Listed numbers: in an issued group, and one in an ITIN group.
      {"078-05-1120", VEK_TODAY_MISUSED, 0, 0},
      {"987-65-4320", VEK_TODAY_MISUSED, 0, 0},
      // On the first list, with a later group there too.
      {"001-01-0001", VEK_TODAY_ISSUED, 0, 20031103},
      {"001-08-1234", VEK_TODAY_ISSUED, 20081001, 20100802},
      // Open at the last list.
      {"001-11-0001", VEK_TODAY_ISSUED, 20100701, 0},
      {"001-13-0001", VEK_TODAY_ASSIGNABLE, 0, 0},
      // Above 728: SSA's lists name 729-733 and 750-772.
      {"729-01-0001", VEK_TODAY_ISSUED, 0, 20040503},
      {"729-22-0001", VEK_TODAY_ISSUED, 20100301, 20100802},
      {"733-01-0001", VEK_TODAY_ISSUED, 20040301, 20050103},
      {"734-01-0001", VEK_TODAY_ASSIGNABLE, 0, 0},
      {"749-01-0001", VEK_TODAY_ASSIGNABLE, 0, 0},
      {"750-01-0001", VEK_TODAY_ISSUED, 20040802, 20050601},
      {"772-02-0001", VEK_TODAY_ISSUED, 20110601, 0},
      {"772-04-0001", VEK_TODAY_ASSIGNABLE, 0, 0},
      {"773-01-0001", VEK_TODAY_ASSIGNABLE, 0, 0},
      {"899-99-9999", VEK_TODAY_ASSIGNABLE, 0, 0},
  });
  vek_close(data);
}

// A list as SSA published it: its date, and each area's high group.
struct List {
  long date;
  // Indexed by the area number itself, so any three digits fit. 0 marks an area the list does not
  // name.
  std::array<int, 1000> high;
};

// Parses the published texts with its own expressions and not with read_ssa_list, so the expected
// dates do not rest on that reader.
std::vector<List> read_lists(const std::string& dir) {
  std::vector<std::filesystem::path> paths;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() == ".txt") paths.push_back(entry.path());
  }
  std::vector<List> lists;
  const std::regex as_of("AS OF ([0-9]{1,2})/([0-9]{1,2})/([0-9]{2})");
  // An area of three digits, blanks, then a group of two; an asterisk after the group is matched
  // but not kept. The word boundary stops the last three digits of a longer number from passing as
  // an area.
  const std::regex pair("\\b([0-9]{3})[ \\t]+([0-9]{2})\\*?");
  for (const auto& path : paths) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string all = text.str();
    List list{0, {}};
    std::smatch date;
    // A text without a date is dropped silently here; the count of 92 lists in the test below is
    // what would show the loss.
    if (!std::regex_search(all, date, as_of)) continue;
    // The captures are month, day and two-digit year: 11/03/03 becomes 2003 * 10000 + 11 * 100 + 3
    // = 20031103.
    list.date = (2000 + std::stol(date[3])) * 10000 + std::stol(date[1]) * 100 + std::stol(date[2]);
    std::istringstream lines(all);
    for (std::string line; std::getline(lines, line);) {
      if (line.find("AS OF") != std::string::npos) continue;
      // One line can hold several area and group pairs, so the whole line is searched.
      for (std::sregex_iterator it(line.begin(), line.end(), pair), end; it != end; ++it) {
        list.high[std::stoi((*it)[1])] = std::stoi((*it)[2]);
      }
    }
    lists.push_back(list);
  }
  // A directory is read in no set order, but the test below takes lists[k - 1] as the list
  // published just before lists[k].
  std::sort(lists.begin(), lists.end(), [](const List& a, const List& b) { return a.date < b.date; });
  return lists;
}

int rank(int group) { return group_rank(static_cast<std::int16_t>(group)); }

// The dates of every group of every area the lists name, as the lists
// themselves give them: the list before the first that reaches the group,
// and the first that passes it.
TEST(Dating, EveryGroupAsSsaListsShowIt) {
  const std::string dir = VEK_SOURCE_DIR "/../shared/ssa-high-groups";
  if (!shipped_data_here() || !std::filesystem::is_directory(dir)) GTEST_SKIP() << "no " << dir;
  std::vector<List> lists = read_lists(dir);
  ASSERT_EQ(lists.size(), 92u);
  vek_data* data = open_shipped();
  ASSERT_NE(data, nullptr);
  int differ = 0;
  // The limit of ten is looked at between areas only, so the area in which it is reached is still
  // finished.
  for (int area = 1; area <= 772 && differ < 10; ++area) {
    for (int group = 1; group <= 99; ++group) {
      long after = -1;
      long by = 0;
      bool issued = false;
      for (std::size_t k = 0; k < lists.size(); ++k) {
        int high = lists[k].high[area];
        // An unnamed area must be skipped before ranking: group_rank gives 0 the rank 49, which
        // would make groups such as 01 and 98 look issued.
        if (high == 0) continue;
        // The first list whose high group ranks at or past this group shows it as issued. Groups
        // jumped over count too: a high group going from 41 to 45 issues 43 on the same list.
        if (!issued && rank(high) >= rank(group)) {
          issued = true;
          // Nothing earlier bounds a group already on the first list, hence 0. Otherwise the bound
          // is the list just before, whether or not that one names the area.
          after = k == 0 ? 0 : lists[k - 1].date;
        }
        // Strictly past, because a group that is itself the high group is still open. Both tests
        // can succeed on one list: a high group of 99 on the first list gives group 01 an after of
        // 0 and that list's date as by.
        if (rank(high) > rank(group)) {
          by = lists[k].date;
          break;
        }
      }
      char text[16];
      // Serial 0001, since serial 0000 would make every number impossible whatever its group.
      std::snprintf(text, sizeof text, "%03d%02d0001", area, group);
      vek_dating got = date_of(data, text);
      // Pocketbook numbers are answered as misused with no dates, so the lists have nothing to say
      // about them.
      if (got.today == VEK_TODAY_MISUSED) continue;
      // Area 666 is tested first because it is impossible whatever the lists hold.
      int want = area == 666 ? VEK_TODAY_IMPOSSIBLE
                 : issued    ? VEK_TODAY_ISSUED
                             : VEK_TODAY_ASSIGNABLE;
      // after is still -1 when no list reached the group, while the library reports 0.
      bool same = got.today == want && got.issued_after == (issued ? after : 0) &&
                  got.issued_by == (issued ? by : 0);
      if (!same) ++differ;
      EXPECT_TRUE(same) << text << ": today " << got.today << " after " << got.issued_after
                        << " by " << got.issued_by << "; the lists say " << want << " after "
                        << after << " by " << by;
    }
  }
  vek_close(data);
}

vek_data* open_here(std::string* message) {
  // Starts empty and is copied out whether or not the open succeeds, so the message can be printed
  // in both cases.
  char text[256] = "";
  vek_data* data = vek_open("", text, sizeof text);
  *message = text;
  return data;
}

// Small data made here: the dates come from its own dating file; without
// one, what a possible number is today is unknown, and vek_check answers as
// before.
TEST(Dating, DatesOnTheFixtures) {
  struct FixtureCase {
    const char* name;
    void (*write)(const std::string& dir);
    std::vector<TodayCase> cases;
  };
  const FixtureCase fixtures[] = {
      {"dates from the file itself", write_dated_fixture, {
          {"123-41-0001", VEK_TODAY_ISSUED, 0, 20100201},
          // Its next group first shown on the same list as itself.
          {"123-43-0001", VEK_TODAY_ISSUED, 20100104, 20100201},
          {"123-45-6789", VEK_TODAY_ISSUED, 20100104, 0},
          {"123-47-6789", VEK_TODAY_ASSIGNABLE, 0, 0},
          {"005-01-0001", VEK_TODAY_ASSIGNABLE, 0, 0},
          {"728-01-0001", VEK_TODAY_ISSUED, 0, 20100301},
          {"728-03-0001", VEK_TODAY_ISSUED, 20100201, 0},
          {"078-05-1120", VEK_TODAY_MISUSED, 0, 0},
          {"123-00-4567", VEK_TODAY_IMPOSSIBLE, 0, 0},  // listed, but group 00
          {"750-01-0001", VEK_TODAY_ASSIGNABLE, 0, 0},
      }},
      {"data without a dating file", write_fixture, {
          {"123-45-6789", VEK_TODAY_UNKNOWN, 0, 0},
          {"123-47-6789", VEK_TODAY_UNKNOWN, 0, 0},
          {"078-05-1120", VEK_TODAY_MISUSED, 0, 0},
          {"000-12-3456", VEK_TODAY_IMPOSSIBLE, 0, 0},
          {"900-70-1234", VEK_TODAY_ITIN, 0, 0},
          {"1234", VEK_TODAY_MALFORMED, 0, 0},
      }},
  };
  for (const FixtureCase& f : fixtures) {
    // A folder for each fixture: write_fixture writes no VEKDATES.DAT, so in a shared folder the
    // second row would find the first row's file and get dates.
    ScratchDir dir;
    f.write(".");
    std::string message;
    vek_data* data = open_here(&message);
    EXPECT_NE(data, nullptr) << f.name << ": " << message;
    // Goes on to the next fixture, where an ASSERT would end the whole test.
    if (data == nullptr) continue;
    expect_dates(data, f.cases);
    vek_answer answer;
    // 11 is the length of the text with its hyphens. The number is valid in both fixtures, as 45
    // is area 123's high group with or without a dating file.
    vek_check(data, "123-45-6789", 11, &answer);
    EXPECT_EQ(answer.verdict, VEK_VALID) << f.name;
    vek_close(data);
  }
}

TEST(Dating, OpenRefusesADamagedDatingFile) {
  // Dates all of area 001's groups on the first list, lets damage change the structure, and only
  // then encodes it. Each bad file therefore differs from a good one in a single respect.
  auto damaged = [](void (*damage)(IssueDates*)) {
    IssueDates dates = undated({20100104, 20100201, 20100301});
    date_groups(&dates, 1, 99, 0);
    damage(&dates);
    return issue_dates_file(dates);
  };
  std::string good = damaged([](IssueDates*) {});
  std::string bad_magic = good;
  bad_magic[0] = 'X';
  // Bytes of the file itself: a little-endian count or layout, a date past the count.
  auto poked = [&good](std::size_t at, std::initializer_list<unsigned char> bytes) {
    // Edits a copy, so good stays whole for the other rows. Bytes go in from offset at: {0x00,
    // 0x01} at 10 makes the little-endian count 0x0100, which is 256.
    std::string file = good;
    for (unsigned char byte : bytes) file[at++] = static_cast<char>(byte);
    return file;
  };
  IssueDates most{};
  most.list_count = kMostLists;
  // One first of January a year, from 17550101 upward, because list dates must rise. At a count of
  // 255 the loop ends with 20080101, still before the date set next.
  for (int k = 0; k < kMostLists - 1; ++k) most.list_date[k] = (1755 + k) * 10000 + 101;
  // The newest date has to match the one VEKHIGH.DAT is given in the loop below.
  most.list_date[kMostLists - 1] = 20100301;
  // The zeros left by the initialiser would be read as list 0, so both tables are filled with
  // kNoList before any group is dated.
  std::memset(most.first, kNoList, sizeof most.first);
  std::memset(most.later, kNoList, sizeof most.later);
  date_groups(&most, 1, 99, kMostLists - 1);
  // The fixture's years, or others; opened when the message is "".
  struct Refused {
    std::string content;
    std::string message;
    // Used by the rows that test only the dating file. VEKWHEN.DAT is checked against the dates as
    // well, so the rows about that check bring their own years.
    std::string years = fixture_years();
  };
  // List dates take four bytes each, so the write at 4 * 3 fills slot 3, just past a count of
  // three, where a date is refused. Real calendar days are required: 1900 divides by 100 but not
  // by 400, so 19000229 is refused while 20000229 opens. The years to 2011 contradict five groups
  // because the record to group 09 covers 01, 03, 05, 07 and 09.
  const Refused cases[] = {
      {issue_dates_file(most), ""},
      {poked(10, {0x00, 0x01}), "VEKDATES.DAT: list count 256, not 1 to 255"},
      {poked(8, {0x00, 0x00}), "VEKDATES.DAT: not a dating file of layout 1"},
      {poked(8, {0x01, 0x01}), "VEKDATES.DAT: not a dating file of layout 1"},
      {poked(kIssueDatesListsAt + 4 * 3, {0x01}),
       "VEKDATES.DAT: list date 3 (1) out of order or not a date"},
      {damaged([](IssueDates* d) { d->list_date[0] = 19000229; }),
       "VEKDATES.DAT: list date 0 (19000229) out of order or not a date"},
      {damaged([](IssueDates* d) { d->list_date[0] = 20000229; }), ""},
      {damaged([](IssueDates* d) { d->list_date[0] = 20010229; }),
       "VEKDATES.DAT: list date 0 (20010229) out of order or not a date"},
      {damaged([](IssueDates* d) { d->first[1][0] = 0; d->later[1][0] = 1; }),
       "VEKDATES.DAT: area 001 group 00: bad list index"},
      // Years against the dates of 2010: groups 01 to 09 of area 001 had a
      // later group by 2010-01-04, and all were shown then.
      {good, "", year_file({{1, 9, 36, 10}, {1, 97, 10, 10}, {1, 99, 10, 11}})},
      {good,
       "VEKWHEN.DAT: years contradict VEKDATES.DAT for 5 groups, e.g. area 001 group 01 (1936-2011)",
       year_file({{1, 9, 36, 11}})},
      {good,
       "VEKWHEN.DAT: years contradict VEKDATES.DAT for 1 group, e.g. area 001 group 99 (2011-2011)",
       year_file({{1, 97, 36, 10}, {1, 99, 11, 11}})},
      {"", "VEKDATES.DAT: 0 bytes, not 181032"},
      {good + "x", "VEKDATES.DAT: 181033 bytes, not 181032"},
      {bad_magic, "VEKDATES.DAT: not a dating file of layout 1"},
      {damaged([](IssueDates* d) { d->list_count = 0; }),
       "VEKDATES.DAT: list count 0, not 1 to 255"},
      {damaged([](IssueDates* d) { d->list_date[1] = 20100104; }),
       "VEKDATES.DAT: list date 1 (20100104) out of order or not a date"},
      {damaged([](IssueDates* d) { d->list_date[1] = 20100230; }),
       "VEKDATES.DAT: list date 1 (20100230) out of order or not a date"},
      {damaged([](IssueDates* d) { d->first[2][1] = 3; }),
       "VEKDATES.DAT: area 002 group 01: bad list index"},
      {damaged([](IssueDates* d) { d->later[1][1] = 0; d->first[1][1] = 1; }),
       "VEKDATES.DAT: area 001 group 01: bad list index"},
      {damaged([](IssueDates* d) { d->later[3][1] = 0; }),
       "VEKDATES.DAT: area 003 group 01: bad list index"},
      {damaged([](IssueDates* d) { d->first[666][1] = 0; }),
       "VEKDATES.DAT: area 666 group 01: bad list index"},
      {damaged([](IssueDates* d) { d->list_date[2] = 20100302; }),
       "VEKDATES.DAT: its newest list is 20100302, VEKHIGH.DAT's is 20100301"},
  };
  for (const Refused& c : cases) {
    ScratchDir dir;
    // Comes first because it writes its own VEKHIGH.DAT and VEKWHEN.DAT, which the calls after it
    // replace.
    write_fixture();
    write_file("VEKHIGH.DAT", high_group_file(737, fixture_high_group, "20100301"));
    write_file("VEKDATES.DAT", c.content);
    write_file("VEKWHEN.DAT", c.years);
    std::string message;
    vek_data* data = open_here(&message);
    // The data must open exactly when the row expects no message.
    EXPECT_EQ(data == nullptr, !c.message.empty()) << c.message;
    if (data == nullptr) {
      EXPECT_EQ(message, c.message);
    }
    vek_close(data);
  }
}

// VEKWHEN.DAT built from the 60 newest of SSA's 92 lists, beside the shipped
// files built from all of them: its years contradict VEKDATES.DAT's dates,
// and the data is refused, naming VEKWHEN.DAT.
TEST(Dating, OpenRefusesYearsOfOtherLists) {
  const std::filesystem::path lists_dir = VEK_SOURCE_DIR "/../shared/ssa-high-groups";
  if (!shipped_data_here() || !std::filesystem::is_directory(lists_dir)) {
    GTEST_SKIP() << "no " << lists_dir;
  }
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::directory_iterator(lists_dir)) {
    if (entry.path().extension() == ".txt") paths.push_back(entry.path().string());
  }
  // Puts the paths in name order, on which the index below depends: 92 - 60 = 32 is where the 60
  // newest begin.
  std::sort(paths.begin(), paths.end());
  ASSERT_EQ(paths.size(), 92u);
  std::vector<SsaList> lists(60);
  std::string error;
  for (std::size_t k = 0; k < lists.size(); ++k) {
    ASSERT_TRUE(read_ssa_list(paths[32 + k], &lists[k], &error)) << error;
  }
  ASSERT_TRUE(order_lists(&lists, &error)) << error;
  std::vector<YearRecord> records = derive_year_records(lists);
  // Sized in full beforehand, since each record is encoded straight into its own slot at k *
  // kYearRecordSize.
  std::string years(records.size() * kYearRecordSize, '\0');
  for (std::size_t k = 0; k < records.size(); ++k) {
    encode_year_record(records[k], reinterpret_cast<unsigned char*>(&years[k * kYearRecordSize]));
  }
  ScratchDir dir;
  // VEKWHEN.DAT is left out of the copy, so the file made above is the only one that disagrees
  // with the rest.
  for (const char* name : {"VEKHIGH.DAT", "FAKEVEKS.LST", "VEKWHERE.LST", "VEKDATES.DAT"}) {
    std::filesystem::copy_file(std::filesystem::path(VEK_SOURCE_DIR "/data") / name, name);
  }
  write_file("VEKWHEN.DAT", years);
  std::string message;
  vek_data* data = open_here(&message);
  EXPECT_EQ(data, nullptr);
  // The shipped dates show group 01 of area 001 passed by 20031103, but the 60 lists alone let its
  // years run to 2006, which is the contradiction reported.
  EXPECT_EQ(message, "VEKWHEN.DAT: years contradict VEKDATES.DAT for 42304 groups, e.g. area 001 "
                     "group 01 (1936-2006)");
  vek_close(data);
}

TEST(Dating, ManyThreadsDateOneDataAtOnce) {
  ScratchDir dir;
  write_dated_fixture();
  std::string message;
  vek_data* data = open_here(&message);
  ASSERT_NE(data, nullptr) << message;
  std::vector<std::thread> threads;
  // One counter for each thread, allocated before any starts, so no two threads write to the same
  // element.
  std::vector<int> wrong(8, 0);
  for (int t = 0; t < 8; ++t) {
    // t is captured by value because the loop goes on changing it. The rest is captured by
    // reference and outlives the threads, which are joined below.
    threads.emplace_back([&, t] {
      for (int k = 0; k < 20000; ++k) {
        // Alternates between an issued and an assignable number, so an answer mixed up between
        // calls would be counted.
        vek_dating got = date_of(data, k % 2 == 0 ? "123-43-0001" : "123-47-0001");
        bool right = k % 2 == 0 ? got.today == VEK_TODAY_ISSUED && got.issued_after == 20100104
                                : got.today == VEK_TODAY_ASSIGNABLE;
        if (!right) ++wrong[t];
      }
    });
  }
  // All threads must have ended before their counters are read and the data they share is closed.
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(wrong[t], 0) << t;
  vek_close(data);
}

}  // namespace
