// Every kind of damaged data file, end to end: each gets the answer the
// reading rules give, or status 2 and a message; never a crash, a hang or
// bytes on standard output that neither the program nor the data put there.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "e2e_fixture.h"
#include "run_program.h"
#include "scratch_dir.h"

namespace {

// The same bytes on every platform: the generator is fixed by the standard.
std::string random_bytes(std::size_t size, unsigned start) {
  // next() is used raw because the standard fixes minstd_rand's sequence but not what its
  // distributions return. The shift drops the low 16 bits and the cast keeps the next 8. The cases
  // rely on the same size and start giving the same bytes: an entry or a Ctrl-Z must be there when
  // a case's name says so.
  std::minstd_rand next(start);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(next() >> 16);
  return bytes;
}

constexpr std::size_t kTenMegabytes = 10 * 1000 * 1000;

// The fixture's high-group file with the byte at offset replaced.
std::string high_groups_with_byte(std::size_t offset, char byte) {
  std::string file = high_group_file(737, fixture_high_group);
  file[offset] = byte;
  return file;
}

// Area 123's entry, after the 8-byte header.
constexpr std::size_t kArea123 = 8 + 123;

// The two lists end at a Ctrl-Z, so one among random bytes would hide the lines a case adds after
// them.
std::string without_ctrl_z(std::string bytes) {
  std::erase(bytes, '\x1a');
  return bytes;
}

std::string replace_all(std::string text, char from, char to) {
  for (char& c : text) if (c == from) c = to;
  return text;
}

// What an undamaged run prints for 123-45-6789, so a case that expects it claims that the damage
// changes nothing for that number.
const std::string kValid = place("New York") + years("1998-2003");
const std::string kValidPocketbookNumber = place("New York");  // 078-05-1120, when not listed
const std::string kListed = kAlert + kNotValid;

TEST(Vek, DamagedHighGroupFile) {
  const char* f = "VEKHIGH.DAT";
  // The file is 8 header bytes and one byte for each area from 000: 8 + 728 = 736 bytes reach area
  // 727, and the 737th is area 728's. So 735 bytes are refused, while 736 are accepted and area
  // 728 has no entry.
  const std::string shorter = "VEK: VEKHIGH.DAT: shorter than 736 bytes\n";
  // Ctrl-Z is 0x1a, an entry of 26: group 24 counts as issued and group 28 does not. A reader that
  // stopped at area 123's entry would keep 8 + 123 = 131 bytes and find the file too short. The
  // bytes added after the 737th show that nothing there changes an answer.
  const RunCase cases[] = {
      {"missing", {"123-45-6789"}, {{f, kMissing}}, "",
       "VEK: VEKHIGH.DAT: No such file or directory\n", 2},
      {"empty", {"123-45-6789"}, {{f, ""}}, "", shorter, 2},
      {"a directory", {"123-45-6789"}, {{f, kDirectory}}, "",
       "VEK: VEKHIGH.DAT: " + directory_reason() + "\n", 2},
      {"8 bytes: the header alone", {"123-45-6789"}, {{f, high_group_file(8, all_issued)}}, "",
       shorter, 2},
      {"735 bytes", {"123-45-6789"}, {{f, high_group_file(735, all_issued)}}, "", shorter, 2},
      {"736 bytes: area 727 read", {"727-99-0001"}, {{f, high_group_file(736, all_issued)}},
       place("the Railroad Retirement Board"), "", 0},
      {"736 bytes: area 728 has no entry", {"728-01-0001"}, {{f, high_group_file(736, all_issued)}},
       kNotValid, "", 0},
      {"737 bytes", {"728-99-0001"}, {{f, high_group_file(737, all_issued)}},
       place("the Railroad Retirement Board"), "", 0},
      {"100,000 bytes: the rest unused", {"123-47-6789"},
       {{f, high_group_file(737, fixture_high_group) + random_bytes(100000 - 737, 1)}}, kNotValid,
       "", 0},
      {"10 MB: the rest unused", {"123-45-6789"},
       {{f, high_group_file(737, fixture_high_group) + std::string(kTenMegabytes, '\xff')}},
       kValid, "", 0},
      {"random bytes: area 123's entry is 85", {"123-45-6789"}, {{f, random_bytes(737, 2)}}, kValid,
       "", 0},
      {"a NUL entry: nothing issued", {"123-01-6789"}, {{f, high_groups_with_byte(kArea123, '\0')}},
       kNotValid, "", 0},
      {"Ctrl-Z at the start is data", {"123-45-6789"},
       {{f, high_groups_with_byte(0, '\x1a')}}, kValid, "", 0},
      {"Ctrl-Z in the middle is data: an entry of 26", {"123-24-6789"},
       {{f, high_groups_with_byte(kArea123, '\x1a')}}, place("New York") + years("1951-1952"), "", 0},
      {"Ctrl-Z in the middle is data: group 28 not yet issued", {"123-28-6789"},
       {{f, high_groups_with_byte(kArea123, '\x1a')}}, kNotValid, "", 0},
      // A CR in the header: were it dropped, area 123 would read area 124's 99.
      {"a carriage return is data", {"123-47-6789"}, {{f, high_groups_with_byte(3, '\r')}},
       kNotValid, "", 0},
  };
  for (const RunCase& c : cases) expect_runs(c);
}

// The answer for 078-05-1120 shows whether its line was matched: kListed if it was, the place
// alone if not. The two cases that add the number to the same 4096 random bytes differ only in the
// Ctrl-Z characters, so these alone decide the answer. The line feed before the number gives it a
// line of its own.
TEST(Vek, DamagedPocketbookList) {
  const char* f = "FAKEVEKS.LST";
  // Texts with a NUL inside need their length given, or std::string would stop at the first NUL.
  // Literals are split after an escape because it would take in the digits that follow: "\x1a0" is
  // one longer hex number, not a Ctrl-Z and a 0.
  const RunCase cases[] = {
      {"missing", {"078-05-1120"}, {{f, kMissing}}, "",
       "VEK: FAKEVEKS.LST: No such file or directory\n", 2},
      {"empty", {"078-05-1120"}, {{f, ""}}, kValidPocketbookNumber, "", 0},
      {"a directory", {"078-05-1120"}, {{f, kDirectory}}, "",
       "VEK: FAKEVEKS.LST: " + directory_reason() + "\n", 2},
      {"random bytes", {"078-05-1120"}, {{f, random_bytes(4096, 3)}}, kValidPocketbookNumber, "",
       0},
      {"random bytes hold a Ctrl-Z: the number after is never read", {"078-05-1120"},
       {{f, random_bytes(4096, 3) + "\n078051120\n"}}, kValidPocketbookNumber, "", 0},
      {"random bytes without Ctrl-Z, then the number", {"078-05-1120"},
       {{f, without_ctrl_z(random_bytes(4096, 3)) + "\n078051120\n"}}, kListed, "", 0},
      {"a NUL inside the nine digits never matches", {"078-05-1120"},
       {{f, std::string("0780\0" "51120\n078\0" "051120\n", 20)}}, kValidPocketbookNumber, "", 0},
      {"a NUL after the nine digits", {"078-05-1120"}, {{f, std::string("078051120\0 x\n", 13)}},
       kListed, "", 0},
      {"a line of 10 MB, then the number", {"078-05-1120"},
       {{f, std::string(kTenMegabytes, '0') + "\n078051120\n"}}, kListed, "", 0},
      {"a line of 10 MB with no line feed", {"123-45-6789"}, {{f, std::string(kTenMegabytes, '9')}},
       kValid, "", 0},
      {"Ctrl-Z at the start", {"078-05-1120"}, {{f, "\x1a" "078051120\n"}},
       kValidPocketbookNumber, "", 0},
      {"Ctrl-Z in the middle: nothing after it is read", {"078-05-1120"},
       {{f, "987654320\n\x1a" "078051120\n"}}, kValidPocketbookNumber, "", 0},
      {"Ctrl-Z in the middle: the lines before it are", {"078-05-1120"},
       {{f, "078051120\n\x1a" "garbage"}}, kListed, "", 0},
      // Without line feeds the whole list is one short last line, never examined.
      {"carriage returns alone end no line", {"078-05-1120"}, {{f, "078051120\r987654320\r"}},
       kValidPocketbookNumber, "", 0},
  };
  for (const RunCase& c : cases) expect_runs(c);
}

// The years do not depend on the place: when no range holds area 123, the place is left out, the
// years still come and the status stays 0. A list that is missing or is a directory ends the run
// with status 2 and no years.
TEST(Vek, DamagedPlaceList) {
  const char* f = "VEKWHERE.LST";
  const std::string no_place = years("1998-2003");
  // Bounds wrap to signed 16 bits: 65586 - 65536 = 50 and 4294967419 - 4294967296 = 123, so that
  // range holds area 123, while a high bound of 65535 or of forty nines is -1 and its range holds
  // nothing. A sign alone is 0, so "-:+200:" runs from 0 to 200. The first piece of the 10 MB
  // range line has 127 characters; less the 8 of "001:999:", 119 are left for the place.
  const RunCase cases[] = {
      {"missing", {"123-45-6789"}, {{f, kMissing}}, "",
       "VEK: VEKWHERE.LST: No such file or directory\n", 2},
      {"empty", {"123-45-6789"}, {{f, ""}}, no_place, "", 0},
      {"a directory", {"123-45-6789"}, {{f, kDirectory}}, "",
       "VEK: VEKWHERE.LST: " + directory_reason() + "\n", 2},
      {"random bytes", {"123-45-6789"}, {{f, random_bytes(4096, 4)}}, no_place, "", 0},
      {"random bytes without Ctrl-Z, then the list", {"123-45-6789"},
       {{f, without_ctrl_z(random_bytes(4096, 4)) + "\n" + kPlaces}}, kValid, "", 0},
      {"a NUL in the place ends it", {"123-45-6789"},
       {{f, std::string("050:134:New\0 York\n", 18)}}, "\n" + kIn + "New\n" + no_place, "", 0},
      {"a NUL before the first colon: no range", {"123-45-6789"},
       {{f, std::string("050\0:134:Elsewhere\n", 19) + kPlaces}}, kValid, "", 0},
      {"a line of 10 MB, then the list", {"123-45-6789"},
       {{f, std::string(kTenMegabytes, 'x') + "\n" + kPlaces}}, kValid, "", 0},
      // The line is read in pieces: the first piece is a range of its own.
      {"a range line of 10 MB", {"123-45-6789"},
       {{f, "001:999:" + std::string(kTenMegabytes, 'x') + "\n"}},
       "\n" + kIn + std::string(127 - 8, 'x') + "\n" + no_place, "", 0},
      {"Ctrl-Z at the start", {"123-45-6789"}, {{f, "\x1a" + kPlaces}}, no_place, "", 0},
      {"Ctrl-Z in the middle", {"123-45-6789"},
       {{f, "001:003:New Hampshire\n\x1a" "050:134:New York\n"}}, no_place, "", 0},
      {"carriage returns alone end no line", {"123-45-6789"},
       {{f, "050:134:New York\r135:158:New Jersey\r"}}, no_place, "", 0},
      {"carriage returns alone: one long line, read in pieces", {"123-45-6789"},
       {{f, replace_all(kPlaces, '\n', '\r')}}, no_place, "", 0},
      {"colons only", {"123-45-6789"}, {{f, "::\n:::::::\n:\n" + kPlaces}}, kValid, "", 0},
      {"colons only, alone", {"123-45-6789"}, {{f, "::\n:::::::\n"}}, no_place, "", 0},
      {"signs without digits are 0: a high bound of 0", {"123-45-6789"},
       {{f, "+:-:Signs alone\n" + kPlaces}}, kValid, "", 0},
      {"signs without digits are 0: a low bound of 0", {"123-45-6789"},
       {{f, "-:+200:From the sign on\n" + kPlaces}}, place("From the sign on") + no_place, "", 0},
      {"a high bound of 65535 is -1", {"123-45-6789"}, {{f, "001:65535:Nowhere\n" + kPlaces}},
       kValid, "", 0},
      {"numbers far beyond 16 bits keep their low 16 bits", {"123-45-6789"},
       {{f, "65586:4294967419:Wrapped to 50-123\n"}}, place("Wrapped to 50-123") + no_place, "",
       0},
      {"40 nines are -1", {"123-45-6789"}, {{f, "0:" + std::string(40, '9') + ":Forty nines\n"}},
       no_place, "", 0},
  };
  for (const RunCase& c : cases) expect_runs(c);
}

TEST(Vek, DamagedYearTable) {
  const char* f = "VEKWHEN.DAT";
  // The place is printed before the year table is needed, so even a run that ends with status 2
  // has this on standard output.
  const std::string no_years = place("New York");
  const std::string fixture = fixture_years();
  // A record is five bytes, so the two before the one with the negative first year put it at
  // offset 10. As years, a carriage return and a Ctrl-Z are 13 and 26, hence 2013-2026, and 0 for
  // both is the single year 2000. What is put before the fixture must be whole records, as 500
  // NULs are 100 of them, or the fixture's own would be read out of step.
  const RunCase cases[] = {
      {"missing: the place line stays", {"123-45-6789"}, {{f, kMissing}}, no_years,
       "VEK: VEKWHEN.DAT: No such file or directory\n", 2},
      {"empty", {"123-45-6789"}, {{f, ""}}, no_years, "", 0},
      {"a directory", {"123-45-6789"}, {{f, kDirectory}}, no_years,
       "VEK: VEKWHEN.DAT: " + directory_reason() + "\n", 2},
      {"random bytes", {"123-45-6789"}, {{f, random_bytes(5000, 5)}}, no_years, "", 0},
      {"1 MB of random bytes", {"123-45-6789"}, {{f, random_bytes(1000 * 1000, 6)}}, no_years, "",
       0},
      {"NUL records of area 000 are passed over", {"123-45-6789"},
       {{f, std::string(500, '\0') + fixture}}, kValid, "", 0},
      {"NUL years are 2000", {"123-45-6789"}, {{f, year_file({{123, 45, 0, 0}})}},
       no_years + years("2000"), "", 0},
      {"10 MB of area 001 first", {"123-45-6789"},
       {{f, [] {
          std::string many;
          std::string one = year_file({{1, 99, 36, 99}});
          // Copies of a whole record, 10,000,000 / 5 = 2,000,000 of them, keep the fixture's
          // records after them in step.
          for (std::size_t k = 0; k < kTenMegabytes / one.size(); ++k) many += one;
          return many;
        }() + fixture}},
       kValid, "", 0},
      {"Ctrl-Z at the start is data", {"123-45-6789"},
       {{f, year_file({{0x1a, 0x1a, 0x1a, 0x1a}}) + fixture}}, kValid, "", 0},
      {"Ctrl-Z and carriage return in the middle are data", {"123-45-6789"},
       {{f, year_file({{123, 45, '\r', 0x1a}})}}, no_years + years("2013-2026"), "", 0},
      {"a group byte above 99", {"123-45-6789"}, {{f, year_file({{123, 100, 98, 3}})}}, no_years,
       "VEK: VEKWHEN.DAT: damaged record at offset 0\n", 2},
      {"a negative group byte", {"123-45-6789"}, {{f, year_file({{123, -128, 98, 3}})}},
       no_years, "VEK: VEKWHEN.DAT: damaged record at offset 0\n", 2},
      {"a negative first year", {"123-45-6789"},
       {{f, year_file({{123, 9, 36, 50}, {123, 44, 51, 52}, {123, 45, -1, 3}})}}, no_years,
       "VEK: VEKWHEN.DAT: damaged record at offset 10\n", 2},
      {"a last year above 99", {"123-45-6789"}, {{f, year_file({{123, 45, 98, 127}})}}, no_years,
       "VEK: VEKWHEN.DAT: damaged record at offset 0\n", 2},
      {"a partial last record", {"123-45-6789"}, {{f, fixture + "\x7b\x00\x2d"}}, kValid, "", 0},
      {"a partial record that would answer is not read", {"123-45-6789"},
       {{f, year_file({{123, 9, 36, 50}}) + year_file({{123, 45, 98, 3}}).substr(0, 4)}},
       no_years, "", 0},
  };
  for (const RunCase& c : cases) expect_runs(c);
}

// A data file that is a FIFO (whose open would wait for a writer), a device
// that never ends or a socket is refused as it is opened, with the lines
// printed before it, and nothing of it read.
TEST(Vek, DataFilesThatAreNotRegularFilesAreRefused) {
  // before is empty for the first three files because nothing is printed until they have been
  // read; the year table comes after the place line.
  struct Reached {
    const char* file;
    const char* number;  // a number whose run reaches the file
    std::string before;  // what the run prints before it
  };
  const Reached files[] = {
      {"VEKHIGH.DAT", "123-45-6789", ""},
      {"FAKEVEKS.LST", "078-05-1120", ""},
      {"VEKWHERE.LST", "123-45-6789", ""},
      {"VEKWHEN.DAT", "123-45-6789", place("New York")},
  };
  struct Kind {
    const std::string& content;
    std::string reason;
  };
  const Kind kinds[] = {
      {kFifo, kNotRegular},
      {kEndlessDevice, kNotRegular},
      {kSocket, socket_reason()},
  };
  for (const Reached& f : files) {
    for (const Kind& kind : kinds) {
      // Held in a variable because the case is given only the pointer from c_str(), which must
      // stay valid until expect_runs returns.
      std::string name = std::string(f.file) + " as " + kind.content;
      expect_runs({name.c_str(), {f.number}, {{f.file, kind.content}}, f.before,
                   "VEK: " + std::string(f.file) + ": " + kind.reason + "\n", 2});
    }
  }
}

// vekscan -d reads the data through libvek, which refuses the same.
TEST(Vek, VekscanRefusesDataThatIsNotARegularFile) {
  for (const std::string& kind : {kFifo, kEndlessDevice}) {
    ScratchDir dir;
    std::filesystem::create_directory("data");
    write_fixture("data");
    apply({"data/VEKWHERE.LST", kind});
    // Opening a FIFO can wait for a writer and the endless device has no end, so the run is
    // limited: a vekscan that did not refuse them should fail the test, not hang it.
    RunResult got = run_command_within(vekscan_command({"-d", "data"}), 20);
    // A Windows vekscan joins the path with a backslash and ends its lines with CR LF, so the path
    // and the line end both follow the program under test.
    const char* path = testing_windows_vekscan() ? "data\\VEKWHERE.LST" : "data/VEKWHERE.LST";
    EXPECT_EQ(got.out, "") << kind;
    std::string message = "vekscan: " + std::string(path) + ": " + kNotRegular + "\n";
    EXPECT_EQ(got.err, testing_windows_vekscan() ? with_cr_lf(message) : message) << kind;
    EXPECT_EQ(got.status, 2) << kind;
  }
}

// Standard output and standard error on one file, as on a terminal or in
// "2>&1": the message on a failure comes after the lines already printed.
TEST(Vek, AFailureIsReportedAfterTheLinesBeforeIt) {
  // Here out holds the text of both streams in the order expected; err stays empty and is not
  // compared.
  const RunCase cases[] = {
      {"the year table missing", {"123-45-6789"}, {{"VEKWHEN.DAT", kMissing}},
       place("New York") + "VEK: VEKWHEN.DAT: No such file or directory\n", "", 2},
      {"the year table a directory", {"123-45-6789"}, {{"VEKWHEN.DAT", kDirectory}},
       place("New York") + "VEK: VEKWHEN.DAT: " + directory_reason() + "\n", "", 2},
  };
  for (const RunCase& c : cases) {
    ScratchDir dir;
    write_fixture();
    for (const FileChange& change : c.changes) apply(change);
    // Both streams get the same descriptor and so share one file position: each write lands after
    // the one before. Were the place line still in a buffer when the message is written, it would
    // come second and the comparison would fail.
    std::FILE* both = scratch_stream();
    // The file is read only after this wait, when the program has ended and its output is
    // complete.
    int status = wait_vek(spawn_vek(c.args, fileno(both), fileno(both)));
    EXPECT_EQ(stream_contents(both), console_text(c.out)) << c.name;
    EXPECT_EQ(status, c.status) << c.name;
  }
}

}  // namespace
