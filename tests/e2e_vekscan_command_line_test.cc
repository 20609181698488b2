// vekscan's command line, run as a user runs it: its options wherever they
// stand and however they are spelt, the data directory, usage errors, help
// and version.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "fixture_data.h"
#include "run_program.h"
#include "scratch_dir.h"
#include "vekscan_runs.h"

namespace {

// Each row is one run: a label, the arguments, standard input, files to write, then the output,
// error text and exit status expected. Status 2 goes with usage errors and data that cannot be
// read, 1 with a malformed number, 0 with runs whose numbers are all valid.
TEST(VekscanCommandLine, CommandLineAndData) {
  // The error names the file inside the -d directory, so the expected path is joined with a
  // backslash on Windows and a slash elsewhere.
  const std::string no_data = std::string("vekscan: ") + (testing_windows_vekscan()
      ? "nowhere\\VEKHIGH.DAT" : "nowhere/VEKHIGH.DAT") + ": No such file or directory\n";
  const ScanCase cases[] = {
      {"an unknown option", {"-x"}, "", {}, "", "vekscan: unknown option -x\n" + kUsageText, 2},
      {"an option without its value", {"-f"}, "", {}, "",
       "vekscan: -f lacks its value\n" + kUsageText, 2},
      {"a format that is not one", {"-f", "xml"}, "", {}, "",
       "vekscan: -f takes tsv, csv or jsonl\n" + kUsageText, 2},
      {"no threads", {"-j", "0"}, "", {}, "",
       "vekscan: -j takes a number of threads from 1 to 1024\n" + kUsageText, 2},
      {"column 0", {"-c", "0"}, "", {}, "",
       "vekscan: -c takes a field number from 1, or a header name\n" + kUsageText, 2},
      {"column 1048576 is the last", {"-c", "1048576"}, "header\n123-45-6789\n", {},
       kHeader + malformed(2, "", "blank"), "", 1},
      {"column 1048577 is past it", {"-c", "1048577"}, "", {}, "",
       "vekscan: -c takes a field number from 1, or a header name\n" + kUsageText, 2},
      {"1024 threads are the most", {"-j", "1024"}, "123-45-6789\n", {}, kHeader + valid_123(1),
       "", 0},
      {"1025 are too many", {"-j", "1025"}, "", {}, "",
       "vekscan: -j takes a number of threads from 1 to 1024\n" + kUsageText, 2},
      {"a leading zero", {"-j", "0001"}, "123-45-6789\n", {}, kHeader + valid_123(1), "", 0},
      {"the value after the letter", {"-j4", "-c1"}, "ssn\n123-45-6789\n", {},
       kHeader + valid_123(2), "", 0},
      {"data that libvek refuses", {"-d", "nowhere"}, "123-45-6789\n", {}, "", no_data, 2},
      {"data from a directory", {"-d", "data", "-q"}, "123-45-6789\n",
       {{"data/VEKHIGH.DAT", high_group_file(737, all_issued)},
        {"data/FAKEVEKS.LST", ""}, {"data/VEKWHERE.LST", ""}, {"data/VEKWHEN.DAT", ""}},
       "", "", 0},
      {"-- ends the options", {"--", "-q"}, "", {{"-q", "123-45-6789\n"}},
       kHeader + valid_123(1), "", 0},
  };
  for (const ScanCase& c : cases) expect_scans(c);
}

// Options anywhere before "--", in any of their spellings.
TEST(VekscanCommandLine, OptionsAnywhere) {
  // The file named --no-header holds one empty line. Read as a FILE it gives a blank row; read as
  // an option it would give no row and take the header line away.
  const std::vector<std::pair<std::string, std::string>> files = {
      {"a", "123-45-6789\n"}, {"b.csv", "ssn,x\n12345,1\n"}, {"--no-header", "\n"}};
  const ScanCase cases[] = {
      {"after a FILE, value apart", {"b.csv", "-c", "ssn"}, "", files,
       kHeader + malformed(2, "12345", "too-few-digits"), "", 1},
      {"after a FILE, value attached", {"b.csv", "-cssn"}, "", files,
       kHeader + malformed(2, "12345", "too-few-digits"), "", 1},
      {"between FILEs and -", {"a", "--no-header", "-", "-j", "2", "a"}, "12345\n", files,
       "a\t" + valid_123(1) + "-\t" + malformed(1, "12345", "too-few-digits") + "a\t" + valid_123(1), "", 1},
      {"--name=value", {"--encoding=utf8", "b.csv", "-c", "1", "--no-header", "-fcsv"}, "", files,
       csv_malformed(1, "ssn", "blank") + csv_malformed(2, "12345", "too-few-digits"), "", 1},
      {"--name value, and letters together", {"-qj1", "--only", "valid", "a"}, "", files, "", "",
       0},
      {"-- ends them, after a FILE", {"a", "--", "--no-header"}, "", files,
       "file\t" + kHeader + "a\t" + valid_123(1) + "--no-header\t" + malformed(1, "", "blank"), "", 1},
      {"a value may start with -", {"-c", "-x"}, "-x\n123-45-6789\n", {},
       kHeader + valid_123(2), "", 0},
      {"each of the new ones", {"-c1", "--delimiter", "tab", "--keep", "--encoding=latin1",
       "--only=not-valid,malformed,valid", "--mask", "-q", "a"}, "", files, "", "", 0},
  };
  for (const ScanCase& c : cases) expect_scans(c);
}

TEST(VekscanCommandLine, UsageErrors) {
  // The problem is the message without the program's name and the usage text, which the loop below
  // adds around it.
  struct UsageCase {
    std::vector<std::string> args;
    std::string problem;
  };
  // Seven rows share this text: an empty list, an empty item in the middle or at the end, a
  // capital letter, a space before a comma and unknown words are all refused alike.
  const std::string only_takes =
      "--only takes verdicts (valid, not-valid, malformed) and today's answers (malformed, "
      "impossible, itin, misused, issued, assignable, unknown), separated by commas";
  // Letters in a group are taken one by one, so -qx complains of x and not of q. The escape byte
  // is shown as ?, which keeps an argument from sending control codes to a terminal. A long name
  // must match in full: --kee and --no-headers are both unknown. The later rows hold options that
  // are good alone but clash or lack -c.
  const UsageCase cases[] = {
      {{"a", "-x"}, "unknown option -x"},
      {{"-qx"}, "unknown option -x"},
      {{"-\x1b[2J"}, "unknown option -?"},
      {{"--frob=1"}, "unknown option --frob"},
      {{"--no-headers"}, "unknown option --no-headers"},
      {{"-c", "1", "--keep=yes"}, "--keep takes no value"},
      {{"-c"}, "-c lacks its value"},
      {{"a", "--only"}, "--only lacks its value"},
      {{"-f", "csv", "-o"}, "-o lacks its value"},
      {{"-o", ""}, "-o takes a file name"},
      {{"--only", "valid,bad"}, only_takes},
      {{"--only=valid,"}, only_takes},
      {{"--only="}, only_takes},
      {{"--only", "Valid"}, only_takes},
      {{"--only", "itin,possible"}, only_takes},
      {{"--only", "issued,,valid"}, only_takes},
      {{"--only", "issued ,valid"}, only_takes},
      {{"-c1", "--delimiter", ";;"}, "--delimiter takes one character, or tab; not a quote, CR or LF"},
      {{"-c1", "--delimiter="}, "--delimiter takes one character, or tab; not a quote, CR or LF"},
      {{"-c1", "--delimiter", "\""}, "--delimiter takes one character, or tab; not a quote, CR or LF"},
      {{"-c1", "--delimiter", "\r"}, "--delimiter takes one character, or tab; not a quote, CR or LF"},
      {{"-c1", "--delimiter", "\n"}, "--delimiter takes one character, or tab; not a quote, CR or LF"},
      {{"--delimiter", ";"}, "--delimiter reads CSV input: it needs -c"},
      {{"--encoding", "utf-32"}, "--encoding takes utf8, latin1, cp1252, utf16, utf16le or utf16be"},
      {{"-c", "1", "--kee"}, "unknown option --kee"},
      {{"--keep", "a"}, "--keep keeps CSV fields: it needs -c"},
      {{"-c", "ssn", "--no-header"}, "--no-header leaves no names: -c and --born take field numbers"},
      {{"--no-header", "-c", "1", "--born", "dob"},
       "--no-header leaves no names: -c and --born take field numbers"},
      {{"-o", "out", "-q"}, "-q writes no rows: it takes no -o"},
  };
  for (const UsageCase& c : cases) {
    // The escape byte is looked for in the first argument only, so a new row that holds it further
    // on would still run on Windows.
    if (testing_windows_vekscan() && c.args[0].find('\x1b') != std::string::npos) continue;
    // The problem serves as the label too. Standard output must stay empty, so a usage error
    // cannot be taken for rows by a program reading them.
    expect_scans({c.problem.c_str(), c.args, "", {}, "", "vekscan: " + c.problem + "\n" + kUsageText, 2});
  }
}

TEST(VekscanCommandLine, HelpAndVersionOnStandardOutput) {
  // The test writes neither data files nor the file a named in one of the lists, so help has to be
  // answered without reading them.
  ScratchDir dir;
  // Help wherever it is: the synopsis, then every option told.
  const std::vector<std::string> arg_lists[] = {{"-h"}, {"--help"}, {"a", "-qh"}, {"-c", "1", "--help"}};
  // In -qh the letter h follows another option and a FILE, and --help follows an option with a
  // value: neither place may hide it.
  for (const std::vector<std::string>& args : arg_lists) {
    RunResult got = run_command(vekscan_command(args));
    // Windows may end lines with CR LF; they are made LF so that the searches below, which count
    // on a bare line feed, hold on both systems.
    std::string out = std::regex_replace(got.out, std::regex("\r\n"), "\n");
    // One character more than the synopsis is compared, so the line feed that sets it apart from
    // the option list is checked as well.
    EXPECT_EQ(out.substr(0, kUsageText.size() + 1), kUsageText + "\n") << args.back();
    for (const char* option : {"-c COLUMN", "--born COLUMN", "--delimiter CHAR", "--keep",
                               "--no-header", "--encoding NAME", "-d DIR", "-f FORMAT",
                               "--only LIST", "--mask", "-o FILE", "-j N", "-q", "-s",
                               "-h, --help", "--version"}) {
      // The line feed and two spaces before the option, and the space after it, make this match an
      // entry of the list and not a mention inside another option's text.
      EXPECT_NE(out.find("\n  " + std::string(option) + " "), std::string::npos) << option;
    }
    // A run of 80 characters without a line feed fails, so 79 is the longest line allowed.
    EXPECT_EQ(std::regex_search(out, std::regex("[^\n]{80}")), false) << "a line too long";
    EXPECT_EQ(got.err, "") << args.back();
    EXPECT_EQ(got.status, 0) << args.back();
  }
  RunResult got = run_command(vekscan_command({"--version"}));
  EXPECT_EQ(got.out, error_text("vekscan 1.2\n"));
  EXPECT_EQ(got.status, 0);
}

}  // namespace
