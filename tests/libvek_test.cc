// libvek on the test fixture: the whole answer for each kind of number, the
// data vek_open refuses with vek's message, and checks from many threads.

#include "vek/vek.h"

#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "fixture_data.h"
#include "platform/paths.h"
#include "scratch_dir.h"

namespace {

// The caller owns data and hands it to vek_close. When vek_open refuses, data is null and message
// holds its reason; otherwise message is empty, whatever was left in the buffer.
struct Opened {
  vek_data* data;
  std::string message;
};

// Opens the data in the current directory.
Opened open_here() {
  // Filled beforehand so that a refusal that writes no message shows up as "untouched" in the
  // comparison, not as stray bytes.
  char message[256] = "untouched";
  vek_data* data = vek_open("", message, sizeof message);
  return {data, data != nullptr ? "" : message};
}

// Compares place by pointer, not by text, so both answers must come from the same opened data:
// equal names at two addresses count as different.
bool same_answer(const vek_answer& a, const vek_answer& b) {
  return a.verdict == b.verdict && a.reasons == b.reasons && a.area == b.area &&
         a.group == b.group && a.serial == b.serial && a.place == b.place &&
         a.first_year == b.first_year && a.last_year == b.last_year;
}

std::string place_of(const vek_answer& answer) {
  return answer.place != nullptr ? answer.place : "<none>";
}

TEST(Library, AnswersOnTheFixture) {
  struct CheckCase {
    // A std::string, not a char pointer, because one row has a NUL inside it: 12 characters, of
    // which only the 5 digits before the NUL count.
    std::string text;
    int verdict;
    // Bits that add up: 000-00-0000 fails on area, group and serial at once, 123-00-4567 on its
    // group and the pocketbook list.
    unsigned reasons;
    int area, group, serial;
    std::string place;
    // Both are 0 when no years are known, even for a valid number. A span can cross the century:
    // 98 and 3 in the year table come out as 1998 and 2003.
    int first_year, last_year;
  };
  const std::string none = "<none>";
  // Only the first 32 characters count. After 32 x's the digits go unseen and the text is blank; a
  // ninth digit in position 32 is read, while one space further on it is missed and the number is
  // a digit short. The literal with bytes above 127 is in two parts because a hex escape would
  // swallow the digits that follow it.
  const CheckCase cases[] = {
      {"123-45-6789", VEK_VALID, 0, 123, 45, 6789, "New York", 1998, 2003},
      {"123 44 0001", VEK_VALID, 0, 123, 44, 1, "New York", 1951, 1952},
      {"135-99-9999", VEK_VALID, 0, 135, 99, 9999, "New Jersey", 1970, 1970},
      {"200-01-0001", VEK_VALID, 0, 200, 1, 1, none, 1960, 1961},
      {"001-99-0001", VEK_VALID, 0, 1, 99, 1, "New Hampshire", 0, 0},
      {"008-01-0001", VEK_VALID, 0, 8, 1, 1, none, 0, 0},
      {"728-03-0001", VEK_VALID, 0, 728, 3, 1, "the Railroad Retirement Board", 1937, 1963},
      {"123-47-6789", VEK_NOT_VALID, VEK_NOT_ISSUED, 123, 47, 6789, none, 0, 0},
      {"005-01-0001", VEK_NOT_VALID, VEK_NOT_ISSUED, 5, 1, 1, none, 0, 0},
      {"000-12-3456", VEK_NOT_VALID, VEK_AREA, 0, 12, 3456, none, 0, 0},
      {"729-12-3456", VEK_NOT_VALID, VEK_AREA, 729, 12, 3456, none, 0, 0},
      {"124-00-4567", VEK_NOT_VALID, VEK_GROUP, 124, 0, 4567, none, 0, 0},
      {"123-45-0000", VEK_NOT_VALID, VEK_SERIAL, 123, 45, 0, none, 0, 0},
      {"000-00-0000", VEK_NOT_VALID, VEK_AREA | VEK_GROUP | VEK_SERIAL, 0, 0, 0, none, 0, 0},
      {"078-05-1120", VEK_NOT_VALID, VEK_POCKETBOOK, 78, 5, 1120, none, 0, 0},
      {"123-00-4567", VEK_NOT_VALID, VEK_GROUP | VEK_POCKETBOOK, 123, 0, 4567, none, 0, 0},
      {"987-65-4320", VEK_NOT_VALID, VEK_AREA | VEK_POCKETBOOK, 987, 65, 4320, none, 0, 0},
      {"", VEK_MALFORMED, VEK_BLANK, -1, -1, -1, none, 0, 0},
      {"123-45-678", VEK_MALFORMED, VEK_TOO_FEW_DIGITS, -1, -1, -1, none, 0, 0},
      {"5", VEK_MALFORMED, VEK_TOO_FEW_DIGITS, -1, -1, -1, none, 0, 0},
      {"123-45-67890", VEK_MALFORMED, VEK_TOO_MANY_DIGITS, -1, -1, -1, none, 0, 0},
      {"123-45-678                      9", VEK_MALFORMED, VEK_TOO_FEW_DIGITS, -1, -1, -1, none, 0, 0},
      {"123-45-678                     9", VEK_VALID, 0, 123, 45, 6789, "New York", 1998, 2003},
      {std::string("123-45\0-6789", 12), VEK_MALFORMED, VEK_TOO_FEW_DIGITS, -1, -1, -1, none, 0, 0},
      {"n/a", VEK_MALFORMED, VEK_BLANK, -1, -1, -1, none, 0, 0},
      {std::string(32, 'x') + "123456789", VEK_MALFORMED, VEK_BLANK, -1, -1, -1, none, 0, 0},
      {std::string(32, '1'), VEK_MALFORMED, VEK_TOO_MANY_DIGITS, -1, -1, -1, none, 0, 0},
      {"\xb1\xb2\xb3" "123456789", VEK_VALID, 0, 123, 45, 6789, "New York", 1998, 2003},
  };
  ScratchDir dir;
  write_fixture();
  Opened opened = open_here();
  ASSERT_NE(opened.data, nullptr) << opened.message;
  for (const CheckCase& c : cases) {
    vek_answer got;
    vek_check(opened.data, c.text.data(), c.text.size(), &got);
    EXPECT_EQ(got.verdict, c.verdict) << c.text;
    EXPECT_EQ(got.reasons, c.reasons) << c.text;
    EXPECT_EQ(got.area, c.area) << c.text;
    EXPECT_EQ(got.group, c.group) << c.text;
    EXPECT_EQ(got.serial, c.serial) << c.text;
    EXPECT_EQ(place_of(got), c.place) << c.text;
    EXPECT_EQ(got.first_year, c.first_year) << c.text;
    EXPECT_EQ(got.last_year, c.last_year) << c.text;
  }
  vek_close(opened.data);
}

// A range in a 127-byte piece of a longer line: its place is the rest of the
// piece, which has no line feed to drop. vek prints the same text.
TEST(Library, PlaceFromAPieceCutShort) {
  struct PieceCase {
    const char* name;
    std::string list;
    std::string place;
  };
  // "001:999:" takes 8 of the 127 bytes, so 119 of the 200 letters are left as the place. The 127
  // y's fill the first piece exactly, which puts the range at the start of the second.
  const PieceCase cases[] = {
      {"the first piece", "001:999:" + std::string(200, 'x') + "\n", std::string(119, 'x')},
      {"the second piece", std::string(127, 'y') + "001:999:" + std::string(200, 'z') + "\n",
       std::string(119, 'z')},
      {"a piece that ends at its line feed", std::string(127, 'y') + "001:999:New York\n",
       "New York"},
  };
  for (const PieceCase& c : cases) {
    ScratchDir dir;
    write_fixture();
    write_file("VEKWHERE.LST", c.list);
    Opened opened = open_here();
    ASSERT_NE(opened.data, nullptr) << opened.message;
    vek_answer got;
    vek_check(opened.data, "123-45-6789", 11, &got);
    EXPECT_EQ(place_of(got), c.place) << c.name;
    vek_close(opened.data);
  }
}

TEST(Library, TextEndsAtItsLengthOrANul) {
  ScratchDir dir;
  write_fixture();
  Opened opened = open_here();
  ASSERT_NE(opened.data, nullptr) << opened.message;
  struct LengthCase {
    const char* text;
    std::size_t length;
    int verdict;
  };
  // Length 10 leaves 8 digits, one too few. Length 11 of the longer text hides the extra 9999 and
  // leaves exactly 123-45-6789.
  const LengthCase cases[] = {
      {"123-45-6789", 11, VEK_VALID},
      {"123-45-6789", 10, VEK_MALFORMED},
      {"123-45-67899999", 11, VEK_VALID},
      {"123-45-6789", 1000, VEK_VALID},  // the NUL ends it
      {"", 0, VEK_MALFORMED},
  };
  for (const LengthCase& c : cases) {
    vek_answer got;
    vek_check(opened.data, c.text, c.length, &got);
    EXPECT_EQ(got.verdict, c.verdict) << c.text << " " << c.length;
  }
  vek_answer got;
  vek_check(opened.data, nullptr, 0, &got);
  EXPECT_EQ(got.verdict, VEK_MALFORMED);
  vek_close(opened.data);
}

TEST(Library, DateAndVersion) {
  ScratchDir dir;
  write_fixture();
  Opened opened = open_here();
  ASSERT_NE(opened.data, nullptr) << opened.message;
  EXPECT_STREQ(vek_data_date(opened.data), "HEADER!!");
  vek_close(opened.data);
  EXPECT_STREQ(vek_version(), "1.2");
}

// A year record whose group is out of range.
std::string damaged_record(int area) { return year_file({{area, 120, 70, 70}}); }

// The fixture's year table with a damaged record at offset 25, which area
// 200's groups after 09 reach.
std::string reached_damage() {
  // A record takes 5 bytes, so the sixth, the damaged one, starts at 5 x 5 = 25. Its group, 120,
  // is past 99. A change in the records before it moves the offset that the tests expect.
  return year_file({{123, 9, 36, 50}, {123, 44, 51, 52}, {123, 45, 98, 3}, {135, 99, 70, 70},
                    {200, 9, 60, 61}, {200, 120, 0, 0}, {728, 3, 37, 63}});
}

TEST(Library, OpenRefusesWhatVekWouldRefuse) {
  struct OpenCase {
    const char* name;
    const char* file;
    std::string content;  // "" with missing: the file is removed
    bool missing;
    std::string message;  // "" when the data opens
  };
  const std::string no_file = "No such file or directory";
  // Damage counts only where the lookup of an issued number would read it. Area 005 has nothing
  // issued, and the first record of area 300 already runs to 99, the last group in the order of
  // issue, so those files open. The row refused at offset 5 has its bad year, -1, in the second
  // 5-byte record.
  const OpenCase cases[] = {
      {"no high-group file", "VEKHIGH.DAT", "", true, "VEKHIGH.DAT: " + no_file},
      {"no pocketbook list", "FAKEVEKS.LST", "", true, "FAKEVEKS.LST: " + no_file},
      {"no place list", "VEKWHERE.LST", "", true, "VEKWHERE.LST: " + no_file},
      {"no year table", "VEKWHEN.DAT", "", true, "VEKWHEN.DAT: " + no_file},
      {"short high-group file", "VEKHIGH.DAT", high_group_file(735, all_issued), false,
       "VEKHIGH.DAT: shorter than 736 bytes"},
      {"high-group file of 736 bytes", "VEKHIGH.DAT", high_group_file(736, all_issued), false,
       ""},
      {"empty lists and table", "FAKEVEKS.LST", "", false, ""},
      {"damaged record that a number reaches", "VEKWHEN.DAT",
       year_file({{123, 9, 36, 50}, {123, 45, 98, -1}}), false,
       "VEKWHEN.DAT: damaged record at offset 5"},
      {"damaged record of area 000", "VEKWHEN.DAT", year_file({{0, 120, 0, 0}}) + fixture_years(),
       false, ""},
      {"damaged record above area 728", "VEKWHEN.DAT", fixture_years() + damaged_record(900),
       false, ""},
      {"damaged record of an area with nothing issued", "VEKWHEN.DAT",
       damaged_record(5) + fixture_years(), false, ""},
      {"damaged record after a higher area", "VEKWHEN.DAT", fixture_years() + damaged_record(123),
       false, ""},
      {"damaged record that area 200's later groups reach", "VEKWHEN.DAT", reached_damage(),
       false, "VEKWHEN.DAT: damaged record at offset 25"},
      {"damaged record after all that area 728's issued groups need", "VEKWHEN.DAT",
       fixture_years() + damaged_record(728), false, ""},
      {"damaged record after one that answers every group", "VEKWHEN.DAT",
       year_file({{300, 99, 40, 50}, {300, 120, 0, 0}}), false, ""},
  };
  for (const OpenCase& c : cases) {
    ScratchDir dir;
    write_fixture();
    std::filesystem::remove(c.file);
    if (!c.missing) write_file(c.file, c.content);
    Opened opened = open_here();
    EXPECT_EQ(opened.message, c.message) << c.name;
    EXPECT_EQ(opened.data != nullptr, c.message.empty()) << c.name;
    // For a refused row data is null, so vek_close has to accept null.
    vek_close(opened.data);
  }
}

#if !defined(_WIN32)
// A FIFO no one writes to, a device: vek_open refuses each as it opens it.
// Were it to wait in the open of the FIFO, a writer comes and goes after a
// few seconds, so that the open goes on and the test fails rather than
// hangs. (A device that never ends would hold it for good: /dev/null ends.)
TEST(Library, OpenRefusesWhatIsNotARegularFile) {
  for (const char* file : {"VEKHIGH.DAT", "FAKEVEKS.LST", "VEKWHERE.LST", "VEKWHEN.DAT"}) {
    for (bool fifo : {true, false}) {
      ScratchDir dir;
      write_fixture();
      std::filesystem::remove(file);
      if (fifo) {
        ASSERT_EQ(mkfifo(file, 0644), 0);
      } else {
        std::filesystem::create_symlink("/dev/null", file);
      }
      std::atomic<bool> returned{false};
      bool waited_for_writer = false;  // a writer's open succeeds only while a reader waits
      std::thread writer([&] {
        // Gives vek_open 1000 naps of 10 ms, about 10 seconds, to return by itself. If it does,
        // both loops end and no writer ever opens the FIFO.
        for (int waited = 0; waited < 1000 && !returned; ++waited) {
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        while (fifo && !returned) {
          // With O_NONBLOCK this fails at once while no reader has the FIFO open, instead of
          // waiting for one. When it succeeds, it releases the reader, and the close that follows
          // gives that reader an end of file.
          int fd = open(file, O_WRONLY | O_NONBLOCK);
          if (fd >= 0) {
            waited_for_writer = true;
            close(fd);
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
      });
      Opened opened = open_here();
      // Must come before the join: with a FIFO the writer leaves its second loop only when it sees
      // this, so the join would never return. The join in turn makes waited_for_writer, a plain
      // bool, fit to read here.
      returned = true;
      writer.join();
      std::string kind = fifo ? " as a FIFO" : " as /dev/null";
      EXPECT_EQ(opened.message, std::string(file) + ": not a regular file") << file << kind;
      EXPECT_FALSE(waited_for_writer) << file << kind << ": vek_open waited in its open";
      vek_close(opened.data);
    }
  }
}
#endif

TEST(Library, OpenNamesTheFirstProblemAsVekMeetsThem) {
  ScratchDir dir;
  write_fixture();
  std::filesystem::remove("FAKEVEKS.LST");
  std::filesystem::remove("VEKWHERE.LST");
  write_file("VEKWHEN.DAT", reached_damage());
  // Three files are bad at this point, and the missing pocketbook list is named ahead of the
  // missing place list and the damaged year table.
  EXPECT_EQ(open_here().message, "FAKEVEKS.LST: No such file or directory");
  std::filesystem::create_directory("VEKHIGH.DAT.d");
  std::filesystem::remove("VEKHIGH.DAT");
  std::filesystem::rename("VEKHIGH.DAT.d", "VEKHIGH.DAT");
  // The other three are still bad, but VEKHIGH.DAT is met before them, so the folder that now has
  // its name takes over the message.
  EXPECT_EQ(open_here().message, std::string("VEKHIGH.DAT: ") + kDirectoryReason);
}

TEST(Library, OpenReadsTheDirectoryItIsGivenAndCutsTheMessageToFit) {
  ScratchDir dir;
  std::filesystem::create_directory("data");
  write_fixture("data");
  // Room for 7 characters and the NUL: with "/" as the separator, a message that starts with
  // data/VEKHIGH.DAT is cut to data/VE.
  char message[8] = "";
  vek_data* data = vek_open("data", message, sizeof message);
  ASSERT_NE(data, nullptr);
  vek_close(data);

  std::filesystem::remove("data/VEKHIGH.DAT");
  EXPECT_EQ(vek_open("data", message, sizeof message), nullptr);
  std::string whole = std::string("data") + kPathSeparator + "VEKHIGH.DAT";
  EXPECT_EQ(std::string(message), whole.substr(0, sizeof message - 1));
  EXPECT_EQ(vek_open("data", nullptr, 0), nullptr);
}

TEST(Library, OpenWithoutADirectoryReadsTheCurrentOneFirst) {
  ScratchDir dir;
  write_fixture();
  char message[256] = "";
  vek_data* data = vek_open(nullptr, message, sizeof message);
  ASSERT_NE(data, nullptr) << message;
  EXPECT_STREQ(vek_data_date(data), "HEADER!!");
  vek_close(data);
}

// With no data here, beside the program or in a share/vek beside the
// library (the build's has none), the message is vek's own.
TEST(Library, OpenWithoutADirectoryOrDataAnywhere) {
  ScratchDir dir;
  char message[256] = "";
  EXPECT_EQ(vek_open(nullptr, message, sizeof message), nullptr);
  EXPECT_STREQ(message, "VEKHIGH.DAT: No such file or directory");
}

// The pocketbook check finds each listed number by its own area.
TEST(Library, PocketbookNumbersOfAnArea) {
  struct Listed {
    std::string list;
    std::string text;
    unsigned reasons;
  };
  // The lists are out of order, 0001 ahead of 0000 and area 123 ahead of 001, yet each listed
  // number has to be found. A serial of 0000 doesn't end the check early: its row expects both
  // bits.
  const Listed cases[] = {
      {"123450001\n123450000\n", "123-45-0001", VEK_POCKETBOOK},
      {"123450001\n123450000\n", "123-45-0000", VEK_SERIAL | VEK_POCKETBOOK},
      {"123450001\n123450000\n", "123-45-0002", 0},
      {"123450001\n001010001\n", "001-01-0001", VEK_POCKETBOOK},
  };
  for (const Listed& c : cases) {
    ScratchDir dir;
    write_fixture();
    write_file("FAKEVEKS.LST", c.list);
    Opened opened = open_here();
    ASSERT_NE(opened.data, nullptr) << opened.message;
    vek_answer got;
    vek_check(opened.data, c.text.data(), c.text.size(), &got);
    EXPECT_EQ(got.reasons, c.reasons) << c.list << c.text;
    vek_close(opened.data);
  }
}

TEST(Library, ManyThreadsCheckOneDataAtOnce) {
  ScratchDir dir;
  write_fixture();
  Opened opened = open_here();
  ASSERT_NE(opened.data, nullptr) << opened.message;
  // Each thread checks every area with a group and serial of its own, so
  // that the texts differ from thread to thread at every step.
  auto text_of = [](int thread, int area) {
    char text[40];
    // The remainder keeps the group within 01 to 99, and serials run from 0001 to 0008, so neither
    // is ever zero. Thread 2 at area 123 gets 1 + 125 % 99 = 27, which makes 123-27-0003.
    std::snprintf(text, sizeof text, "%03d-%02d-%04d", area, 1 + (area + thread) % 99,
                  1 + thread);
    return std::string(text);
  };
  constexpr int kThreads = 8;
  // Worked out on this thread alone, before any other starts, to be what the threads' answers are
  // held against.
  std::vector<std::vector<vek_answer>> expected(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    for (int area = 0; area < 1000; ++area) {
      std::string text = text_of(t, area);
      vek_answer answer;
      vek_check(opened.data, text.data(), text.size(), &answer);
      expected[t].push_back(answer);
    }
  }
  // Each thread writes only its own int, so no lock is needed. A std::vector<bool> would not do,
  // as it may pack several threads' flags into one word.
  std::vector<int> wrong(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is copied because the loop goes on changing it while the thread runs. The rest is taken by
    // reference and outlives the threads, which are joined below.
    threads.emplace_back([&, t] {
      for (int round = 0; round < 50; ++round) {
        for (int area = 0; area < 1000; ++area) {
          std::string text = text_of(t, area);
          vek_answer answer;
          vek_check(opened.data, text.data(), text.size(), &answer);
          if (!same_answer(answer, expected[t][area])) ++wrong[t];
        }
      }
    });
  }
  // Every thread has to be done before wrong is read and before vek_close takes the data away from
  // under the checks.
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
  vek_close(opened.data);
}

}  // namespace
