// The built program, run in a scratch directory holding small data files;
// standard output, standard error and the exit status compared byte for byte.

#include <fcntl.h>
#include <stdlib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "e2e_fixture.h"
#include "run_program.h"
#include "scratch_dir.h"

namespace {

TEST(Vek, Verdicts) {
  const RunCase cases[] = {
      {"valid, with place and years", {"123-45-6789"}, {},
       place("New York") + years("1998-2003"), "", 0},
      {"digits alone", {"123456789"}, {}, place("New York") + years("1998-2003"), "", 0},
      {"spaces inside one argument", {"123 45 6789"}, {},
       place("New York") + years("1998-2003"), "", 0},
      {"extra arguments ignored", {"123-45-6789", "999-99-9999", "x"}, {},
       place("New York") + years("1998-2003"), "", 0},
      {"group issued out of numeric order", {"123-02-6789"}, {},
       place("New York") + years("1998-2003"), "", 0},
      {"years before 2000", {"123-44-0001"}, {}, place("New York") + years("1951-1952"), "", 0},
      {"first group issued", {"123-01-0001"}, {}, place("New York") + years("1936-1950"), "", 0},
      {"one year", {"135-99-9999"}, {}, place("New Jersey") + years("1970"), "", 0},
      {"years but no place", {"200-01-0001"}, {}, years("1960-1961"), "", 0},
      {"place but no years", {"001-99-0001"}, {}, place("New Hampshire"), "", 0},
      {"neither place nor years", {"008-01-0001"}, {}, "", "", 0},
      {"area 728", {"728-03-0001"}, {},
       place("the Railroad Retirement Board") + years("1937-1963"), "", 0},
      {"group not yet issued", {"123-47-6789"}, {}, kNotValid, "", 0},
      {"area 728 group not yet issued", {"728-05-0001"}, {}, kNotValid, "", 0},
      {"area with nothing issued", {"005-01-0001"}, {}, kNotValid, "", 0},
      {"area 000", {"000-12-3456"}, {}, kNotValid, "", 0},
      {"area 729", {"729-12-3456"}, {}, kNotValid, "", 0},
      {"area 999", {"999-12-3456"}, {}, kNotValid, "", 0},
      {"group 00", {"124-00-4567"}, {}, kNotValid, "", 0},
      {"serial 0000", {"123-45-0000"}, {}, kNotValid, "", 0},
      {"pocketbook", {"078-05-1120"}, {}, kAlert + kNotValid, "", 0},
      {"pocketbook that also fails the field rules", {"123-00-4567"}, {}, kAlert + kNotValid,
       "", 0},
      {"pocketbook above area 728", {"987-65-4320"}, {}, kAlert + kNotValid, "", 0},
  };
  for (const RunCase& c : cases) expect_runs(c);
}

TEST(Vek, UsageErrors) {
  const RunCase cases[] = {
      {"no argument", {}, {}, "", kUsage, 1},
      {"empty argument", {""}, {}, "", kUsage, 1},
      {"eight digits", {"123-45-678"}, {}, "", kUsage, 1},
      {"ten digits", {"123-45-67890"}, {}, "", kUsage, 1},
      {"three separate arguments", {"123", "45", "6789"}, {}, "", kUsage, 1},
      {"ninth digit after the 32nd character", {"123-45-678                      9"}, {}, "",
       kUsage, 1},
      {"lists are not opened before the argument is checked", {},
       {{"FAKEVEKS.LST", kMissing}, {"VEKWHERE.LST", kMissing}, {"VEKWHEN.DAT", kMissing}}, "",
       kUsage, 1},
  };
  for (const RunCase& c : cases) expect_runs(c);
}

// Each file missing, empty, a directory and damaged in every other way is in
// e2e_damaged_data_test.cc; here, when the files are opened at all.
TEST(Vek, DataFilesThatCannotBeUsed) {
  const std::string valid = place("New York") + years("1998-2003");
  const RunCase cases[] = {
      {"no high-group file, no argument", {}, {{"VEKHIGH.DAT", kMissing}}, "",
       "VEK: VEKHIGH.DAT: No such file or directory\n", 2},
      {"high-group file in a symlink loop", {"123-45-6789"}, {{"VEKHIGH.DAT", kLoop}}, "",
       "VEK: VEKHIGH.DAT: " + loop_reason() + "\n", 2},
      {"empty high-group file", {}, {{"VEKHIGH.DAT", ""}}, "",
       "VEK: VEKHIGH.DAT: shorter than 736 bytes\n", 2},
      {"no pocketbook list, number already not valid", {"000-00-0000"},
       {{"FAKEVEKS.LST", kMissing}}, "", "VEK: FAKEVEKS.LST: No such file or directory\n", 2},
      {"no place list, not valid: never opened", {"123-47-6789"}, {{"VEKWHERE.LST", kMissing}},
       kNotValid, "", 0},
      {"year record of the area out of range", {"123-45-6789"},
       {{"VEKWHEN.DAT", year_file({{123, 9, 36, 50}, {123, 45, 98, 100}})}}, place("New York"),
       "VEK: VEKWHEN.DAT: damaged record at offset 5\n", 2},
      {"out-of-range record of another area not judged", {"123-45-6789"},
       {{"VEKWHEN.DAT", year_file({{122, -1, -1, -1}, {123, 45, 98, 3}})}}, valid, "", 0},
  };
  for (const RunCase& c : cases) expect_runs(c);
}

TEST(Vek, UnreadableDataFile) {
  if (testing_windows_program()) GTEST_SKIP() << "Wine runs only as the owner of its prefix";
  ScratchDir dir;
  write_fixture();
  chmod("FAKEVEKS.LST", 0);
  // Root reads any file: run the program as nobody, who may read the rest.
  chmod(dir.path().c_str(), 0755);
  std::FILE* err = scratch_stream();
  std::FILE* out = scratch_stream();
  // Made here, so that the copy of the program is ours to remove afterwards.
  std::vector<std::string> command = vek_command({"123-45-6789"});
  std::vector<char*> argv = argv_of(command);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fileno(out), 1);
    dup2(fileno(err), 2);
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(99);
    execvp(argv[0], argv.data());
    _exit(errno == EACCES ? 97 : 98);
  }
  int status = wait_vek(pid);
  if (status == 97) GTEST_SKIP() << "nobody may not run " << program_under_test();
  EXPECT_EQ(status, 2);
  EXPECT_EQ(stream_contents(out), "");
  EXPECT_EQ(stream_contents(err), "VEK: FAKEVEKS.LST: Permission denied\n");
}

TEST(Vek, ReportsAFailedWriteToStandardOutput) {
  for (const char* number : {"123-45-6789", "123-47-6789", "078-05-1120"}) {
    ScratchDir dir;
    write_fixture();
    RunResult got = run_vek({number}, "/dev/full");
    EXPECT_EQ(got.err, console_text("VEK: standard output: No space left on device\n")) << number;
    EXPECT_EQ(got.status, 2) << number;
  }
}

TEST(Vek, ReportsAClosedPipe) {
  ScratchDir dir;
  write_fixture();
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  std::FILE* err = scratch_stream();
  int status = wait_vek(spawn_vek({"123-45-6789"}, fds[1], fileno(err)));
  close(fds[1]);
  // Wine's C library calls a write to a pipe that nobody reads an invalid
  // argument.
  std::string reason = testing_windows_program() ? "Invalid argument" : "Broken pipe";
  EXPECT_EQ(stream_contents(err), console_text("VEK: standard output: " + reason + "\n"));
  EXPECT_EQ(status, 2);
}

TEST(Vek, CtrlCDuringTheToneDoesNotStopIt) {
  ScratchDir dir;
  write_fixture();
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::FILE* err = scratch_stream();
  int pid = spawn_vek({"078-05-1120"}, fds[1], fileno(err));
  close(fds[1]);
  // The alert is written before the tone starts: once it has arrived, the
  // program is sounding the tone or waiting in it.
  std::string out;
  char chunk[256];
  ssize_t got;
  const std::string alert = console_text(kAlert);
  while (out.size() < alert.size() && (got = read(fds[0], chunk, sizeof chunk)) > 0) {
    out.append(chunk, static_cast<std::size_t>(got));
  }
  ASSERT_EQ(out, alert);
  kill(pid, SIGINT);
  kill(pid, SIGINT);
  const std::string answer = console_text(kAlert + kNotValid);
  while (out.size() < answer.size() && (got = read(fds[0], chunk, sizeof chunk)) > 0) {
    out.append(chunk, static_cast<std::size_t>(got));
  }
  EXPECT_EQ(wait_vek(pid), 0);
  // The program has ended: whatever more it wrote is in the pipe now. The
  // pipe itself may never end, when a Wine service the run started holds it.
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  while ((got = read(fds[0], chunk, sizeof chunk)) > 0) out.append(chunk, static_cast<std::size_t>(got));
  close(fds[0]);
  EXPECT_EQ(out, answer);
  EXPECT_EQ(stream_contents(err), "");
}

// A pseudo-terminal is not a console: its bell stands in for each tone of
// the alert, and nothing else of the run reaches it.
TEST(Vek, TheAlertRingsTheBellOfATerminal) {
  if (testing_windows_program()) GTEST_SKIP() << "no pseudo-terminal for a Windows program";
  const struct {
    const char* number;
    const char* rung;
  } cases[] = {{"078-05-1120", "\a\a"}, {"123-45-6789", ""}};
  for (const auto& c : cases) {
    ScratchDir dir;
    write_fixture();
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_TRUE(master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0);
    std::FILE* out = scratch_stream();
    std::FILE* err = scratch_stream();
    int status = wait_vek(spawn_command(vek_command({c.number}), fileno(out), fileno(err),
                                        ptsname(master), true));
    fcntl(master, F_SETFL, O_NONBLOCK);
    std::string rung;
    char chunk[64];
    for (ssize_t got; (got = read(master, chunk, sizeof chunk)) > 0;) rung.append(chunk, got);
    close(master);
    EXPECT_EQ(rung, c.rung) << c.number;
    EXPECT_EQ(status, 0) << c.number;
    EXPECT_EQ(stream_contents(err), "") << c.number;
    std::fclose(out);
  }
}

// Two tones of a quarter of a second each: the alert is never cut short.
TEST(Vek, TheAlertTakesHalfASecond) {
  ScratchDir dir;
  write_fixture();
  auto start = std::chrono::steady_clock::now();
  RunResult got = run_vek({"078-05-1120"});
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(got.out, console_text(kAlert + kNotValid));
  EXPECT_GE(took, std::chrono::milliseconds(500));
}

}  // namespace
