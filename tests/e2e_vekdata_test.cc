// vekdata, run as a user runs it, in a scratch directory: its command line,
// and a build that fails part way leaving the files that were there whole.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "run_program.h"
#include "scratch_dir.h"

namespace {

// Runs the built vekdata program as a child process and checks its standard output, standard
// error, exit status and the files it leaves. Each test makes its ScratchDir first, since the
// inputs go under relative paths, then plants files, runs the program and reads the results back.
// Two tests drive tables of command lines over one shared directory; the others run a build twice
// in the same place, so their steps must keep their order.
const std::string kUsage =
    "usage: vekdata build LISTS_DIR OUT_DIR\n"
    "       vekdata dump FILE\n"
    "       vekdata check DIR\n";

// Two lists of areas 001 to 300, enough for a VEKWHEN.DAT of a few KiB.
void write_lists() {
  std::filesystem::create_directory("lists");
  // The second character of the date tells the lists apart: 11/03/03 has '1' there and gives a.txt
  // with group 96, 12/01/03 has '2' and gives b.txt with group 98. A third date would write over
  // one of these.
  for (const char* date : {"11/03/03", "12/01/03"}) {
    std::string text = std::string("HIGHEST GROUP ISSUED AS OF ") + date + "\n";
    for (int area = 1; area <= 300; ++area) {
      char pair[16];
      std::snprintf(pair, sizeof pair, "%03d %02d\n", area, date[1] == '1' ? 96 : 98);
      text += pair;
    }
    std::string name = std::string("lists/") + (date[1] == '1' ? "a" : "b") + ".txt";
    write_file(name, text);
  }
}

// Directory order is unspecified, so a set keeps comparisons free of it. Dot files such as
// .vekdata.lock are included.
std::set<std::string> names_in(const char* dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

RunResult run_vekdata(const std::vector<std::string>& args, const char* stdout_path = nullptr) {
  return run_command(program_command(VEKDATA_PROGRAM, args), stdout_path);
}

TEST(Vekdata, CommandLine) {
  ScratchDir dir;
  write_lists();
  std::filesystem::create_directory("empty");
  std::filesystem::create_directories("taken/VEKHIGH.DAT");
  // Five zero bytes dump as a single row, with year 00 shown as 2000.
  write_file("VEKWHEN.DAT", std::string(5, '\0'));
  // Whole data but for one problem: a build's leftover.
  std::filesystem::create_directory("one");
  write_file("one/VEKHIGH.DAT", high_group_file(737, all_issued));
  write_file("one/FAKEVEKS.LST", "078051120\n");
  write_file("one/VEKWHERE.LST", "001:003:New Hampshire\n");
  write_file("one/VEKWHEN.DAT", year_file({{1, 99, 36, 50}}));
  // Even an empty .new file is reported. VEKDATES.DAT is absent here too, and check is expected to
  // say nothing of it.
  write_file("one/VEKWHEN.DAT.new", "");
  struct Case {
    std::vector<std::string> args;
    const char* stdout_path;
    std::string out, err;
    int status;
  };
  // Help goes to standard output with status 0; a misused command line gets the same text on
  // standard error with status 2; a failure while running gives 1. What check finds goes to
  // standard output. The rows share one directory, and the look into taken after the loop relies
  // on its build having run.
  const Case cases[] = {
      {{"-h"}, nullptr, kUsage, "", 0},
      {{"--help"}, nullptr, kUsage, "", 0},
      {{"--version"}, nullptr, "vekdata " VEK_VERSION "\n", "", 0},
      {{}, nullptr, "", kUsage, 2},
      {{"-x"}, nullptr, "", kUsage, 2},
      {{"build", "lists"}, nullptr, "", kUsage, 2},
      {{"build", "lists", "out", "more"}, nullptr, "", kUsage, 2},
      {{"dump", "VEKWHEN.DAT", "again"}, nullptr, "", kUsage, 2},
      {{"dump", "missing.dat"}, nullptr, "", "vekdata: missing.dat: No such file or directory\n", 1},
      {{"dump", "VEKWHEN.DAT"}, nullptr, "area 000 group 00 years 00-00 (2000-2000)\n", "", 0},
      {{"dump", "VEKWHEN.DAT"}, "/dev/full", "", "vekdata: standard output: write failed\n", 1},
      {{"check", "empty"},
       nullptr,
       "empty/VEKHIGH.DAT: No such file or directory\n"
       "empty/FAKEVEKS.LST: No such file or directory\n"
       "empty/VEKWHERE.LST: No such file or directory\n"
       "empty/VEKWHEN.DAT: No such file or directory\n",
       "",
       1},
      {{"check", "empty"}, "/dev/full", "", "vekdata: standard output: write failed\n", 1},
      {{"check", "one"}, nullptr,
       "one/VEKWHEN.DAT.new: an unfinished build: run vekdata build again\n", "", 1},
      {{"build", "lists", "missing"},
       nullptr,
       "",
       "vekdata: missing/.vekdata.lock: No such file or directory\n",
       1},
      {{"build", "lists", "taken"}, nullptr, "", "vekdata: taken/VEKHIGH.DAT: Is a directory\n", 1},
      {{"build", "empty", "."}, nullptr, "", "vekdata: empty: no lists (*.txt)\n", 1},
  };
  for (const Case& c : cases) {
    std::string command;
    for (const std::string& arg : c.args) command += " " + arg;
    RunResult got = run_vekdata(c.args, c.stdout_path);
    EXPECT_EQ(got.out, c.out) << command;
    EXPECT_EQ(got.err, c.err) << command;
    EXPECT_EQ(got.status, c.status) << command;
  }
  // The failed build leaves its lock but no temporary file.
  EXPECT_EQ(names_in("taken"), (std::set<std::string>{".vekdata.lock", "VEKHIGH.DAT"}));
}

// A FIFO would hold the open until a writer came, a device never ends: dump,
// check and build refuse both unread; check goes on to the next file. A run
// still going after a few seconds is killed, and fails.
TEST(Vekdata, RefusesWhatIsNotARegularFile) {
  ScratchDir dir;
  std::filesystem::create_directory("lists");
  ASSERT_EQ(mkfifo("lists/a.txt", 0644), 0);
  // This is the order in which check reports the files; the expected refusals are joined in the
  // same order.
  const char* names[] = {"VEKHIGH.DAT", "FAKEVEKS.LST", "VEKWHERE.LST", "VEKWHEN.DAT"};
  std::filesystem::create_directory("fifos");
  std::filesystem::create_directory("devices");
  std::string fifos_refused, devices_refused;
  for (const char* name : names) {
    ASSERT_EQ(mkfifo((std::string("fifos/") + name).c_str(), 0644), 0);
    // The link is followed: the device behind it is refused, under the link's own name.
    std::filesystem::create_symlink("/dev/null", std::string("devices/") + name);
    fifos_refused += std::string("fifos/") + name + ": not a regular file\n";
    devices_refused += std::string("devices/") + name + ": not a regular file\n";
  }
  struct Case {
    std::vector<std::string> args;
    std::string out, err;
  };
  // A directory gets the system's message, not the one for other files that are not regular.
  const Case cases[] = {
      {{"dump", "fifos/VEKHIGH.DAT"}, "", "vekdata: fifos/VEKHIGH.DAT: not a regular file\n"},
      {{"dump", "/dev/null"}, "", "vekdata: /dev/null: not a regular file\n"},
      {{"dump", "devices"}, "", "vekdata: devices: Is a directory\n"},
      {{"check", "fifos"}, fifos_refused, ""},
      {{"check", "devices"}, devices_refused, ""},
      {{"build", "lists", "."}, "", "vekdata: lists/a.txt: not a regular file\n"},
  };
  for (const Case& c : cases) {
    std::string command;
    for (const std::string& arg : c.args) command += " " + arg;
    RunResult got = run_command_within(program_command(VEKDATA_PROGRAM, c.args), 20);
    EXPECT_EQ(got.out, c.out) << command;
    EXPECT_EQ(got.err, c.err) << command;
    EXPECT_EQ(got.status, 1) << command;
  }
}

TEST(Vekdata, BuildReplacesAllItsFilesOrNone) {
  ScratchDir dir;
  write_lists();
  std::filesystem::create_directory("out");
  RunResult built = run_vekdata({"build", "lists", "out"});
  ASSERT_EQ(built.status, 0) << built.err;
  EXPECT_EQ(built.out + built.err, "");
  // The lock stays for the next build.
  const std::set<std::string> kBuilt = {".vekdata.lock", "VEKDATES.DAT", "VEKHIGH.DAT",
                                        "VEKWHEN.DAT"};
  EXPECT_EQ(names_in("out"), kBuilt);
  EXPECT_EQ(read_file_here("out/VEKHIGH.DAT").substr(0, 8), "20031201");
  // The cut below needs a file over 2048 bytes; a smaller one would never meet the limit and the
  // rest would prove nothing, hence ASSERT.
  ASSERT_GT(read_file_here("out/VEKWHEN.DAT").size(), 2048u);
  EXPECT_EQ(read_file_here("out/VEKDATES.DAT").substr(0, 8), "VEKDATES");

  // VEKHIGH.DAT fits within the limit, so a build that replaced its files one by one would already
  // have lost "old high" when VEKWHEN.DAT failed.
  write_file("out/VEKHIGH.DAT", "old high");
  write_file("out/VEKWHEN.DAT", "old years");
  write_file("out/VEKDATES.DAT", "old dates");
  // Files of at most 2 KiB: VEKHIGH.DAT is written whole, VEKWHEN.DAT is not.
  RunResult cut = run_command({"/bin/sh", "-c",
                               "trap '' XFSZ; ulimit -f 4; exec \"$0\" build lists out",
                               VEKDATA_PROGRAM});
  EXPECT_EQ(cut.out, "");
  EXPECT_EQ(cut.err, "vekdata: out/VEKWHEN.DAT: File too large\n");
  EXPECT_EQ(cut.status, 1);
  EXPECT_EQ(read_file_here("out/VEKHIGH.DAT"), "old high");
  EXPECT_EQ(read_file_here("out/VEKWHEN.DAT"), "old years");
  EXPECT_EQ(read_file_here("out/VEKDATES.DAT"), "old dates");
  EXPECT_EQ(names_in("out"), kBuilt);
}

// Only *.txt are lists, read in name order: two lists of one date name the
// later name as the copy, whatever order the directory gives.
TEST(Vekdata, BuildReadsOnlyListsInNameOrder) {
  ScratchDir dir;
  write_lists();
  write_file("lists/notes.md", "not a list\n");
  write_file("lists/a.txt.orig", "not a list either\n");
  std::filesystem::create_directory("out");
  RunResult built = run_vekdata({"build", "lists", "out"});
  EXPECT_EQ(built.err, "");
  EXPECT_EQ(built.status, 0);
  // Created out of name order. Sorted, the lists run a, b, c, d, e, m, q, x; b has another date,
  // so c is the first to repeat the date of a.
  for (const char* name : {"m", "c", "x", "e", "q", "d"}) {
    write_file(std::string("lists/") + name + ".txt", "AS OF 11/03/03\n001 01\n");
  }
  RunResult twice = run_vekdata({"build", "lists", "out"});
  EXPECT_EQ(twice.err, "vekdata: lists/c.txt: the same date as lists/a.txt\n");
  EXPECT_EQ(twice.status, 1);
}

// A list index is a byte: 255 lists at most.
TEST(Vekdata, BuildRefusesMoreListsThanTheDatingFileHolds) {
  ScratchDir dir;
  std::filesystem::create_directory("lists");
  // Months of 28 days keep each date real and distinct, so the refusal of a repeated date cannot
  // come first: 0 gives 1/1/04, and 255 gives month 1 + 9 and day 1 + 3, 10/4/04.
  for (int day = 0; day < 256; ++day) {
    char text[64];
    std::snprintf(text, sizeof text, "AS OF %d/%d/04\n001 01\n", 1 + day / 28, 1 + day % 28);
    write_file("lists/" + std::to_string(1000 + day) + ".txt", text);
  }
  std::filesystem::create_directory("out");
  RunResult built = run_vekdata({"build", "lists", "out"});
  EXPECT_EQ(built.err, "vekdata: lists: more than 255 lists\n");
  EXPECT_EQ(built.status, 1);
  // This leaves 255 lists, which must be accepted: the limit itself is allowed.
  std::filesystem::remove("lists/1255.txt");
  built = run_vekdata({"build", "lists", "out"});
  EXPECT_EQ(built.err, "");
  EXPECT_EQ(built.status, 0);
}

}  // namespace
