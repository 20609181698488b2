// vekscan with today's answer leading: --only by today's answers and by
// verdicts, the exit status of what the records can be today, the birth-date
// test's three answers, column errors that write nothing, and the word on
// how to end input typed on a terminal. (Suite Vekscan, which the Wine
// preset runs.)

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fixture_data.h"
#include "run_program.h"
#include "scratch_dir.h"
#include "vekscan_runs.h"

namespace {

// One number of each of today's answers in the dated fixture, by line:
// 1 issued and valid, 2 assignable and not valid, 3 an ITIN, 4 impossible,
// 5 misused (a pocketbook number), 6 malformed, 7 misused (reserved for
// advertising, in an ITIN's area), 8 issued.
const std::string kToday =
    "123-45-6789\n123-47-6789\n900-70-1234\n000-12-3456\n078-05-1120\n12345\n"
    "987-65-4320\n123-43-0001\n";

// The lines of the rows in out, which has a header.
std::string lines_of(const std::string& out) {
  std::istringstream rows(out);
  std::string row;
  std::string lines;
  std::getline(rows, row);
  while (std::getline(rows, row)) {
    lines += (lines.empty() ? "" : " ") + row.substr(0, row.find('\t'));
  }
  return lines;
}

struct OnlyCase {
  const char* name;
  std::vector<std::string> args;
  std::string lines;  // of the rows written
};

// A record is written when its verdict is one of the verdicts named, or its
// today one of today's answers named; malformed is both, the same records.
TEST(Vekscan, OnlyTakesTodaysAnswersAndVerdicts) {
  ScratchDir dir;
  write_dated_fixture();
  write_file("numbers", kToday);
  const OnlyCase cases[] = {
      {"an ITIN", {"--only", "itin"}, "3"},
      {"can be real numbers", {"--only", "issued,assignable"}, "1 2 8"},
      {"cannot", {"--only=malformed,impossible,itin,misused,unknown"}, "3 4 5 6 7"},
      {"misused, before an ITIN", {"--only", "misused"}, "5 7"},
      {"malformed, the verdict and today's", {"--only", "malformed"}, "6"},
      {"a verdict", {"--only", "not-valid"}, "2 3 4 5 7"},
      {"a mix: either names the record", {"--only", "valid,itin"}, "1 3 8"},
      {"a mix of both sets at once", {"--only", "valid,assignable"}, "1 2 8"},
      {"a mix with spaces after the commas", {"--only", "not-valid, issued,  misused"},
       "1 2 3 4 5 7 8"},
      {"every name", {"--only", "valid,not-valid,malformed,impossible,itin,misused,issued,"
                                "assignable,unknown"}, "1 2 3 4 5 6 7 8"},
      {"unknown: none, with a dating file", {"--only", "unknown"}, ""},
  };
  for (const OnlyCase& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back("numbers");
    RunResult got = run_command(vekscan_command(args));
    EXPECT_EQ(lines_of(got.out), c.lines) << c.name;
    EXPECT_EQ(got.err, "") << c.name;
    // Of all the records read, whatever was written.
    EXPECT_EQ(got.status, 1) << c.name;
  }
  // Undated data: today is unknown for what is neither impossible, an ITIN
  // nor misused.
  ScratchDir plain;
  write_fixture();
  write_file("numbers", kToday);
  RunResult got = run_command(vekscan_command({"--only", "unknown", "numbers"}));
  EXPECT_EQ(lines_of(got.out), "1 2 8");
}

// 0 when every record can be a Social Security Number today, 1 when one
// cannot, whatever vek's verdict.
TEST(Vekscan, StatusIsWhatTheRecordsCanBeToday) {
  const ScanCase dated[] = {
      {"issued and assignable, one not valid", {"-q"}, "123-45-6789\n123-47-6789\n", {}, "", "",
       0},
      {"a misused number", {"-q"}, "123-45-6789\n078-05-1120\n", {}, "", "", 1},
      {"an ITIN", {"-q"}, "900-70-1234\n", {}, "", "", 1},
      {"impossible", {"-q"}, "123-00-6789\n", {}, "", "", 1},
      {"malformed", {"-q"}, "123-45-6789\n12345\n", {}, "", "", 1},
      {"none", {"-q"}, "", {}, "", "", 0},
      {"--only: of all the records, not those written", {"--only", "itin", "--no-header"},
       "123-45-6789\n123-47-6789\n", {}, "", "", 0},
      {"--only: of all the records, those written possible", {"--only", "issued", "--no-header"},
       "900-70-1234\n", {}, "", "", 1},
  };
  for (const ScanCase& c : dated) {
    ScratchDir dir;
    write_dated_fixture();
    write_file("standard-input", c.input);
    RunResult got = run_command(vekscan_command(c.args), nullptr, "standard-input");
    EXPECT_EQ(got.out, c.out) << c.name;
    EXPECT_EQ(got.err, c.err) << c.name;
    EXPECT_EQ(got.status, c.status) << c.name;
  }
  // With no dating file, what vek calls valid.
  const ScanCase undated[] = {
      {"undated: valid", {"-q"}, "123-45-6789\n", {}, "", "", 0},
      {"undated: not valid", {"-q"}, "123-45-6789\n123-47-6789\n", {}, "", "", 1},
  };
  for (const ScanCase& c : undated) expect_scans(c);
}

struct BornCase {
  std::string number;
  std::string born;
  std::string before_birth;
  const char* why;
};

// yes when the dates show the whole group issued before the birth date, no
// when they show its first numbers issued on or after it, empty when they
// cannot tell.
TEST(Vekscan, BeforeBirthSaysNoOnlyWhenTheDatesShowIt) {
  // 123-43: first numbers after 2010-01-04, all by 2010-02-01. 728-01: on
  // the first list, all by 2010-03-01. 728-03: after 2010-02-01, the last.
  const BornCase cases[] = {
      {"123-43-0001", "2010-02-02", "yes", "all issued the day before"},
      {"123-43-0001", "2010-02-01", "", "all issued by the birth date itself"},
      {"123-43-0001", "2010-01-05", "", "between the dates"},
      {"123-43-0001", "2010-01-04", "no", "the first issued after the birth date"},
      {"123-43-0001", "1990-06-30", "no", "long after"},
      {"728-01-0001", "2010-03-02", "yes", "on the first list, all issued before"},
      {"728-01-0001", "1990-06-30", "", "on the first list: no date for its first numbers"},
      {"728-03-0001", "2010-02-01", "no", "the last group, first issued after the birth date"},
      {"728-03-0001", "2010-06-30", "", "the last group: no date for its end"},
      {"123-47-6789", "1990-06-30", "", "not issued"},
      {"900-70-1234", "1990-06-30", "", "an ITIN"},
  };
  ScratchDir dir;
  write_dated_fixture();
  std::string input = "ssn,born\n";
  for (const BornCase& c : cases) input += c.number + "," + c.born + "\n";
  write_file("people.csv", input);
  RunResult got = run_command(
      vekscan_command({"-c", "ssn", "--born", "born", "-s", "-j", "1", "people.csv"}));
  std::istringstream rows(got.out);
  std::string row;
  std::getline(rows, row);
  for (const BornCase& c : cases) {
    ASSERT_TRUE(std::getline(rows, row)) << c.why;
    EXPECT_EQ(row.substr(row.rfind('\t') + 1), c.before_birth) << c.why << ": " << row;
  }
  EXPECT_NE(got.err.find(error_text("vekscan: before birth: 2 yes, 3 no, 6 cannot tell; "
                                    "0 birth dates unreadable\n")),
            std::string::npos)
      << got.err;

  // Undated data tells nothing.
  ScratchDir plain;
  write_fixture();
  write_file("people.csv", "ssn,born\n123-45-6789,1900-01-01\n123-45-6789,2100-01-01\n");
  got = run_command(vekscan_command({"-c", "ssn", "--born", "born", "-f", "csv", "people.csv"}));
  EXPECT_EQ(got.out.substr(got.out.find("\r\n") + 2),
            "2,123-45-6789,123-45-6789,valid,,123,45,6789,New York,1998-2003,unknown,yes,,,\r\n"
            "3,123-45-6789,123-45-6789,valid,,123,45,6789,New York,1998-2003,unknown,yes,,,\r\n");
}

// A usage or column error writes nothing to standard output, not even the
// header: the headers are read before anything is written.
TEST(Vekscan, UsageAndColumnErrorsWriteNothing) {
  const std::vector<std::pair<std::string, std::string>> files = {
      {"a.csv", "id,ssn\n1,123-45-6789\n"}, {"b.csv", "id,ssn\n2,123-45-6789\n"},
      {"names.csv", "id,name\n3,x\n"},      {"other.csv", "ssn,id\n123-45-6789,4\n"},
      {"empty.csv", ""}};
  const std::string no_ssn = "vekscan: names.csv: no column named ssn; the columns are: id, name\n";
  const ScanCase cases[] = {
      {"an unknown option", {"-x", "a.csv"}, "", files, "",
       "vekscan: unknown option -x\n" + kUsageText, 2},
      {"--only with a name of neither set", {"--only", "possible", "a.csv"}, "", files, "",
       "vekscan: --only takes verdicts (valid, not-valid, malformed) and today's answers "
       "(malformed, impossible, itin, misused, issued, assignable, unknown), separated by "
       "commas\n" + kUsageText, 2},
      {"-c NAME on standard input without it", {"-c", "nosuch"}, "id,ssn\n1,123-45-6789\n",
       files, "", "vekscan: -: no column named nosuch; the columns are: id, ssn\n", 2},
      {"-c NAME in CSV rows", {"-c", "nosuch", "-f", "csv", "a.csv"}, "", files, "",
       "vekscan: a.csv: no column named nosuch; the columns are: id, ssn\n", 2},
      {"-c NAME in JSON lines", {"-c", "nosuch", "-f", "jsonl", "a.csv"}, "", files, "",
       "vekscan: a.csv: no column named nosuch; the columns are: id, ssn\n", 2},
      {"--born NAME", {"-c", "ssn", "--born", "dob", "a.csv"}, "", files, "",
       "vekscan: a.csv: no column named dob; the columns are: id, ssn\n", 2},
      {"a FILE with no header", {"-c", "ssn", "empty.csv"}, "", files, "",
       "vekscan: empty.csv: no column named ssn: the file has no header\n", 2},
      {"the first FILE without the column", {"-c", "ssn", "names.csv", "a.csv"}, "", files, "",
       no_ssn, 2},
      {"a later FILE without it", {"-c", "ssn", "a.csv", "b.csv", "names.csv"}, "", files, "",
       no_ssn, 2},
      {"a later FILE without it, eight threads", {"-j", "8", "-c", "ssn", "a.csv", "names.csv"},
       "", files, "", no_ssn, 2},
      {"a later FILE after standard input", {"-c", "ssn", "-", "names.csv"},
       "id,ssn\n1,123-45-6789\n", files, "", no_ssn, 2},
      {"--keep: a later FILE's header another", {"--keep", "-c", "ssn", "a.csv", "other.csv"}, "",
       files, "",
       "vekscan: other.csv: its header is not a.csv's: --keep writes the fields under one "
       "header\n", 2},
      {"--keep: standard input's header first, a FILE's another",
       {"--keep", "-c", "ssn", "-", "other.csv"}, "id,ssn\n1,123-45-6789\n", files, "",
       "vekscan: other.csv: its header is not -'s: --keep writes the fields under one header\n",
       2},
  };
  for (const ScanCase& c : cases) expect_scans(c);
}

// Standard input read after a FILE is checked only when its turn comes: the
// rows before it stand, and the run reads no more.
TEST(Vekscan, AColumnErrorOnStandardInputEndsTheRun) {
  expect_scans({"standard input after a FILE", {"-c", "ssn", "a.csv", "-", "b.csv"},
                "id,name\n3,x\n",
                {{"a.csv", "id,ssn\n1,123-45-6789\n"}, {"b.csv", "id,ssn\n2,123-45-6789\n"}},
                "file\t" + kHeader + "a.csv\t" + valid_123(2),
                "vekscan: -: no column named ssn; the columns are: id, name\n", 2});
}

// What vekscan writes to standard error when its standard input is a
// pseudo-terminal on which the user types input, then Ctrl-D.
RunResult run_on_a_terminal(const std::vector<std::string>& args, const std::string& typed) {
  RunResult result{"", "<no terminal>", -1};
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return result;
  std::string terminal = ptsname(master);
  // Lines as typed, without their echo.
  int slave = open(terminal.c_str(), O_RDWR | O_NOCTTY);
  termios modes;
  if (slave < 0 || tcgetattr(slave, &modes) != 0) return result;
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  tcsetattr(slave, TCSANOW, &modes);
  int err = open("errors", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int out = open("rows", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int pid = spawn_command(vekscan_command(args), out, err, terminal.c_str(), true);
  close(err);
  close(out);
  if (write(master, typed.data(), typed.size()) != static_cast<ssize_t>(typed.size())) {
    return result;
  }
  result.status = wait_within(pid, 60);
  close(slave);
  close(master);
  result.out = read_file_here("rows");
  result.err = read_file_here("errors");
  return result;
}

TEST(Vekscan, SaysOnceHowToEndInputTypedOnATerminal) {
  if (testing_windows_vekscan()) GTEST_SKIP() << "no pseudo-terminal for a Windows program";
  ScratchDir dir;
  write_fixture();
  const std::string said = "vekscan: reading numbers from the terminal; end with Ctrl-D\n";
  RunResult got = run_on_a_terminal({"-q"}, "123-45-6789\n\x04");
  EXPECT_EQ(got.err, said);
  EXPECT_EQ(got.status, 0);
  // -, twice: the terminal is read twice, and the user told once.
  got = run_on_a_terminal({"--no-header", "-", "-"}, "123-45-6789\n\x04" "12345\n\x04");
  EXPECT_EQ(got.err, said);
  EXPECT_EQ(got.status, 1);
  // With -c, before the header is read.
  got = run_on_a_terminal({"-c", "ssn"}, "ssn\n123-45-6789\n\x04");
  EXPECT_EQ(got.err, said);
  EXPECT_EQ(got.out, kHeader + valid_123(2));
  // Not said when standard input is a file or a pipe.
  write_file("numbers", "123-45-6789\n");
  EXPECT_EQ(run_command(vekscan_command({"-q"}), nullptr, "numbers").err, "");
  EXPECT_EQ(run_command(vekscan_command({"-q", "-"}), nullptr, "numbers").err, "");
  Running piped = start_on_pipes({"-q"});
  ASSERT_GE(piped.pid, 0);
  write_all(piped.in, "123-45-6789\n");
  close(piped.in);
  EXPECT_EQ(wait_within(piped.pid, 60), 0);
  EXPECT_EQ(stream_contents(piped.err), "");
  close(piped.out);
}

}  // namespace

// --help tells every name --only takes, and what the status is of.
TEST(Vekscan, HelpTellsOnlysNamesAndTheStatus) {
  ScratchDir dir;
  RunResult got = run_command(vekscan_command({"--help"}));
  std::string help = got.out;
  for (std::size_t k; (k = help.find_first_of("\r\n")) != std::string::npos;) help[k] = ' ';
  for (std::size_t k; (k = help.find("  ")) != std::string::npos;) help.erase(k, 1);
  for (const char* name : {"valid", "not-valid", "malformed", "impossible", "itin", "misused",
                           "issued", "assignable", "unknown"}) {
    EXPECT_NE(help.find(std::string(" ") + name + ","), std::string::npos) << name;
  }
  EXPECT_NE(help.find("The exit status is 0 when every record can be a Social Security Number "
                      "today (issued or assignable; valid when the data has no dating file), 1 "
                      "when any cannot, 2 on trouble."),
            std::string::npos)
      << help;
}
