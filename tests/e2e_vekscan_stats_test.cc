// What vekscan writes to standard error as it goes: -s's counts, of each
// FILE and of all, and the progress line, on a terminal only.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fixture_data.h"
#include "run_program.h"
#include "scratch_dir.h"
#include "vekscan_runs.h"

namespace {

TEST(VekscanStats, StatsCountEachMalformedReason) {
  ScratchDir dir;
  write_fixture();
  write_file("numbers.csv", "ssn\n\nx\n12\n1234567890\n123-45-6789\n\"123-45-6789\n");
  RunResult got = run_command(vekscan_command({"-s", "-q", "-c", "ssn", "numbers.csv"}));
  // The rate depends on the machine, so rate_as_n has to run before the comparison; the expected
  // text holds N in its place.
  std::string err = rate_as_n(got.err);
  // A malformed record has one reason here, so the reasons add up to the malformed count: 2 + 1 +
  // 1 + 1 = 5.
  EXPECT_EQ(err, error_text("vekscan: numbers.csv:7: unclosed quote\n"
                            "vekscan: 6 records: 1 can be real numbers today, 5 cannot\n"
                            "vekscan: today: 5 malformed, 0 impossible, 0 itin, 0 misused, "
                            "0 issued, 0 assignable, 1 unknown\n"
                            "vekscan: verdicts: 1 valid, 0 not-valid, 5 malformed\n"
                            "vekscan: reasons: 0 area, 0 group, 0 serial, 0 not-issued, "
                            "0 pocketbook, 2 blank, 1 too-few-digits, 1 too-many-digits, "
                            "1 unclosed-quote\n"
                            "vekscan: data of HEADER!!; N records a second\n"));
  EXPECT_EQ(got.status, 1);
}

// One record can add to several reasons: 000-00-0000 counts under area, group and serial at once.
// The three records that cannot be real thus give five reasons, while the "today" counts and the
// verdicts each add up to the 4 records.
TEST(VekscanStats, StatsOnStandardError) {
  ScratchDir dir;
  write_fixture();
  write_file("numbers", "123-45-6789\n000-00-0000\n078-05-1120\n12345\n");
  RunResult got = run_command(vekscan_command({"-s", "-q", "numbers"}));
  std::string err = rate_as_n(got.err);
  EXPECT_EQ(err, error_text("vekscan: 4 records: 1 can be real numbers today, 3 cannot\n"
                            "vekscan: today: 1 malformed, 1 impossible, 0 itin, 1 misused, "
                            "0 issued, 0 assignable, 1 unknown\n"
                            "vekscan: verdicts: 1 valid, 2 not-valid, 1 malformed\n"
                            "vekscan: reasons: 1 area, 1 group, 1 serial, 0 not-issued, "
                            "1 pocketbook, 0 blank, 1 too-few-digits, 0 too-many-digits, "
                            "0 unclosed-quote\n"
                            "vekscan: data of HEADER!!; N records a second\n"));
  // -q drops the rows but leaves the counts, which go to standard error.
  EXPECT_EQ(got.out, "");
  EXPECT_EQ(got.status, 1);
}

// -s's four lines of counts, each after prefix: records is "N records: N
// can be ...", verdicts "N valid, ...".
std::string counts(const std::string& prefix, const std::string& records,
                   const std::string& verdicts, const std::string& reasons,
                   const std::string& today) {
  // The lines come out as records, today, verdicts, reasons, although today is the last parameter.
  // All five are strings, so arguments given in the wrong order still compile and show up as a
  // failed comparison.
  return "vekscan: " + prefix + records + "\nvekscan: " + prefix + "today: " + today +
         "\nvekscan: " + prefix + "verdicts: " + verdicts + "\nvekscan: " + prefix +
         "reasons: " + reasons + "\n";
}

// With two FILEs or more, -s gives each one's counts, then those of all;
// --only changes none of them.
TEST(VekscanStats, StatsOfEachFile) {
  // All the cases find both files on disk; the arguments decide which are read. The first case
  // names a alone, so b must leave no trace in its counts.
  const std::vector<std::pair<std::string, std::string>> files = {
      {"a", "123-45-6789\n000-00-0000\n"}, {"b", "12345\n078-05-1120\n"}};
  const std::string a = counts("a: ", "2 records: 1 can be real numbers today, 1 cannot",
         "1 valid, 1 not-valid, 0 malformed",
                               "1 area, 1 group, 1 serial, 0 not-issued, 0 pocketbook, 0 blank, "
                               "0 too-few-digits, 0 too-many-digits, 0 unclosed-quote",
                               "0 malformed, 1 impossible, 0 itin, 0 misused, 0 issued, "
                               "0 assignable, 1 unknown");
  // A function of the name, because the same two records are also fed through standard input,
  // where their counts carry the prefix "-: " in place of "b: ".
  auto b = [](const std::string& name) {
    return counts(name + ": ", "2 records: 0 can be real numbers today, 2 cannot",
         "0 valid, 1 not-valid, 1 malformed",
                  "0 area, 0 group, 0 serial, 0 not-issued, 1 pocketbook, 0 blank, "
                  "1 too-few-digits, 0 too-many-digits, 0 unclosed-quote",
                  "1 malformed, 0 impossible, 0 itin, 1 misused, 0 issued, 0 assignable, "
                  "0 unknown");
  };
  // The sums of a and b, without a name: 1 + 0 valid, 1 + 1 not-valid, 0 + 1 malformed.
  const std::string all = counts("", "4 records: 1 can be real numbers today, 3 cannot",
         "1 valid, 2 not-valid, 1 malformed",
                                 "1 area, 1 group, 1 serial, 0 not-issued, 1 pocketbook, 0 blank, "
                                 "1 too-few-digits, 0 too-many-digits, 0 unclosed-quote",
                                 "1 malformed, 1 impossible, 0 itin, 1 misused, 0 issued, "
                                 "0 assignable, 1 unknown");
  // A FILE that cannot be opened still gets its block of counts, all zero, and adds nothing to the
  // total.
  const std::string none = counts("missing: ", "0 records: 0 can be real numbers today, 0 cannot",
         "0 valid, 0 not-valid, 0 malformed",
                                  "0 area, 0 group, 0 serial, 0 not-issued, 0 pocketbook, 0 blank, "
                                  "0 too-few-digits, 0 too-many-digits, 0 unclosed-quote",
                                  "0 malformed, 0 impossible, 0 itin, 0 misused, 0 issued, "
                                  "0 assignable, 0 unknown");
  const std::string data = "vekscan: data of HEADER!!; N records a second\n";
  // The values of a case are its name, arguments, standard input, files, then the expected output,
  // errors and exit status. The last case holds records that are not valid, which alone give
  // status 1, yet expects 2: a FILE that cannot be read outranks them.
  const ScanCase cases[] = {
      {"one FILE: its counts are all", {"-s", "-q", "a"}, "", files, "",
       counts("", "2 records: 1 can be real numbers today, 1 cannot",
         "1 valid, 1 not-valid, 0 malformed",
                              "1 area, 1 group, 1 serial, 0 not-issued, 0 pocketbook, 0 blank, "
                              "0 too-few-digits, 0 too-many-digits, 0 unclosed-quote",
                              "0 malformed, 1 impossible, 0 itin, 0 misused, 0 issued, "
                              "0 assignable, 1 unknown") + data,
       1},
      {"two FILEs: each, then all", {"a", "b", "-sq"}, "", files, "", a + b("b") + all + data, 1},
      {"standard input among them", {"-qs", "a", "-"}, "12345\n078-05-1120\n", files, "",
       a + b("-") + all + data, 1},
      {"--only: rows of some, counts of all", {"--only", "valid", "-s", "a", "b"}, "", files,
       "file\t" + kHeader + "a\t" + valid_123(1), a + b("b") + all + data, 1},
      {"a FILE that cannot be read: none counted", {"-sq", "missing", "a", "b"}, "", files, "",
       "vekscan: missing: No such file or directory\n" + none + a + b("b") + all + data, 2},
  };
  for (const ScanCase& c : cases) {
    ScratchDir dir;
    write_fixture();
    // Written for all cases, even with empty input, since run_command is given this file by name
    // below.
    write_file("standard-input", c.input);
    for (const auto& [name, content] : c.files) write_file(name, content);
    RunResult got = run_command(vekscan_command(c.args), nullptr, "standard-input");
    EXPECT_EQ(got.out, c.out) << c.name;
    EXPECT_EQ(rate_as_n(got.err),
              error_text(c.err))
        << c.name;
    EXPECT_EQ(got.status, c.status) << c.name;
  }
}

// C linkage makes this the C library's own variable although it is declared inside a namespace.
extern "C" char** environ;

// What vekscan writes to standard error when its input takes 1.5 seconds to
// come: on a pseudo-terminal, or on a file.
std::string error_of_a_slow_run(bool on_terminal) {
  int err_fd;
  int master = -1;
  if (on_terminal) {
    // O_NOCTTY, here and on the other end, keeps the pseudo-terminal from becoming the controlling
    // terminal of the test process.
    master = posix_openpt(O_RDWR | O_NOCTTY);
    // The other end can be opened only after grantpt and unlockpt have succeeded.
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return "<no terminal>";
    err_fd = open(ptsname(master), O_RDWR | O_NOCTTY);
  } else {
    err_fd = open("errors", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  int in[2];
  if (err_fd < 0 || pipe(in) != 0) return "<no pipe>";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  // If the child kept its copy of the write end, its standard input would never reach the end,
  // even after the parent closes its own.
  posix_spawn_file_actions_addclose(&actions, in[1]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
  std::vector<std::string> command = vekscan_command({"-q"});
  std::vector<char*> argv = argv_of(command);
  pid_t pid;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) return "<no run>";
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  // With this copy closed, the child holds the last descriptor of the terminal's far end, and its
  // exit is what ends the read loop on master.
  close(err_fd);
  if (write(in[1], "123-45-6789\n", 12) != 12) return "<no write>";
  // The pipe stays open with one record sent, so the program must wait for more input, long enough
  // for a progress line to be drawn.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  // This gives the child its end of input. It has to come before waitpid, or both processes would
  // wait for each other.
  close(in[1]);
  int status;
  waitpid(pid, &status, 0);
  std::string err;
  if (!on_terminal) return read_file_here("errors");
  char chunk[4096];
  // Once the far end is closed, read gives 0 or, on Linux, an error; both end the loop.
  for (ssize_t got; (got = read(master, chunk, sizeof chunk)) > 0;) err.append(chunk, got);
  close(master);
  return err;
}

TEST(VekscanStats, ProgressLineOnlyOnATerminal) {
  if (testing_windows_vekscan()) GTEST_SKIP() << "no pseudo-terminal for a Windows program";
  ScratchDir dir;
  write_fixture();
  std::string shown = error_of_a_slow_run(true);
  // Drawn, then cleared: nothing of it stays on the screen.
  EXPECT_EQ(shown.rfind("\rvekscan: 0 records, 0 a second", 0), 0u) << shown;
  // The line without its carriage return, 30 characters. Clearing it takes a return, 30 spaces and
  // another return, so the tail compared below is 30 + 2 = 32 bytes.
  std::size_t drawn = std::string("\rvekscan: 0 records, 0 a second").size() - 1;
  EXPECT_TRUE(shown.size() > 3 &&
              shown.substr(shown.size() - drawn - 2) == "\r" + std::string(drawn, ' ') + "\r")
      << shown;
  // The same slow run with standard error on a file must write nothing at all there.
  EXPECT_EQ(error_of_a_slow_run(false), "");
}

}  // namespace
