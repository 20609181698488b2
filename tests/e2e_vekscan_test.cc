// vekscan, run as a user runs it, in a scratch directory holding the test
// fixture: its rows, in each format, for each verdict and reason, --only's
// choice of them, and the same rows however many threads check them.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fixture_data.h"
#include "run_program.h"
#include "scratch_dir.h"
#include "vekscan_runs.h"

namespace {

// A record of exactly length bytes.
std::string sized(std::size_t length) { return "123-45-6789" + std::string(length - 11, 'x'); }

// The rows are compared as exact text. Blank and malformed lines keep their place in the
// numbering: in the first case the empty line is row 7, so the number after it is row 8. The exit
// status is 0 when all records are valid or there are none, 1 when some are not, and 2 when a FILE
// cannot be read, even if the others are all valid.
TEST(Vekscan, Tsv) {
  // Windows opens no directory as a file.
  const std::string directory = testing_windows_vekscan() ? "Permission denied" : "Is a directory";
  // 311 bytes, of which the row shows the first 256 and then "...". The number itself stands at
  // the start, so the record is still valid.
  const std::string long_text = "123-45-6789" + std::string(300, 'x');
  // More lines than a block holds, up to the end of the input.
  std::string empty_rows = kHeader;
  for (int k = 1; k <= 100000; ++k) empty_rows += malformed(k, "", "blank");
  const std::string huge_line = "123-45-6789" + std::string(10 * 1000 * 1000, 'y');
  // Two limits are tested from both sides. A number has to end within the first 32 characters: one
  // space more puts the ninth digit outside, and the record has too few digits. Input is shown
  // whole up to 256 bytes and cut from 257. The carriage return of a line end is not counted in
  // that length, nor are the quotes around a CSV field. With several FILEs a first column names
  // the file, and line numbers start again at 1 in each.
  const ScanCase cases[] = {
      {"one of each verdict and reason", {},
       "123-45-6789\n123-47-6789\n000-00-0000\n078-05-1120\n987-65-4320\n12345\n\n"
       "135 99 9999\n200-01-0001\n001-99-0001\n",
       {},
       kHeader + valid_123(1) +
           tsv({"2", "123-47-6789", "123-47-6789", "not-valid", "not-issued", "123", "47", "6789", "", "",
                "unknown", "no", "", ""}) +
           tsv({"3", "000-00-0000", "000-00-0000", "not-valid", "area,group,serial", "000", "00", "0000", "",
                "", "impossible", "no", "", ""}) +
           tsv({"4", "078-05-1120", "078-05-1120", "not-valid", "pocketbook", "078", "05", "1120", "", "",
                "misused", "no", "", ""}) +
           tsv({"5", "987-65-4320", "987-65-4320", "not-valid", "area,pocketbook", "987", "65", "4320", "",
                "", "misused", "no", "", ""}) +
           malformed(6, "12345", "too-few-digits") + malformed(7, "", "blank") +
           tsv({"8", "135 99 9999", "135-99-9999", "valid", "", "135", "99", "9999", "New Jersey", "1970",
                "unknown", "yes", "", ""}) +
           tsv({"9", "200-01-0001", "200-01-0001", "valid", "", "200", "01", "0001", "", "1960-1961", "unknown", "yes",
                "", ""}) +
           tsv({"10", "001-99-0001", "001-99-0001", "valid", "", "001", "99", "0001", "New Hampshire", "",
                "unknown", "yes", "", ""}),
       "", 1},
      {"every record valid", {}, "123-45-6789\n123456789\n", {},
       kHeader + valid_123(1) + valid_123(2, "123456789"), "", 0},
      {"no record at all", {}, "", {}, kHeader, "", 0},
      {"CR LF line ends, and a last line without one", {}, "123-45-6789\r\n123 45 6789", {},
       kHeader + valid_123(1) + valid_123(2, "123 45 6789"), "", 0},
      {"a carriage return at the very end", {}, "123-45-6789\r", {}, kHeader + valid_123(1), "",
       0},
      {"backslash and tab inside a line", {}, "12\\3\t45-6789\n", {},
       kHeader + valid_123(1, "12\\\\3\\t45-6789"), "", 0},
      {"the ninth digit after the 32nd character", {},
       "123-45-678                      9\n123-45-678                     9\n", {},
       kHeader + malformed(1, "123-45-678                      9", "too-few-digits") +
           valid_123(2, "123-45-678                     9"),
       "", 1},
      {"input over 256 bytes shown cut", {}, long_text + "\n", {},
       kHeader + valid_123(1, long_text.substr(0, 256) + "..."), "", 0},
      {"a line of 10 MB, then another", {}, huge_line + "\n123-45-6789", {},
       kHeader + valid_123(1, huge_line.substr(0, 256) + "...") + valid_123(2), "", 0},
      {"a line of 10 MB without a line end", {}, huge_line, {},
       kHeader + valid_123(1, huge_line.substr(0, 256) + "..."), "", 0},
      {"100,000 empty lines", {}, std::string(100000, '\n'), {}, empty_rows, "", 1},
      {"no header", {"--no-header"}, "123-45-6789\n", {}, valid_123(1), "", 0},
      {"quiet, some not valid", {"-q"}, "123-45-6789\n12345\n", {}, "", "", 1},
      {"quiet, all valid", {"-q"}, "123-45-6789\n", {}, "", "", 0},
      {"a FILE", {"numbers"}, "", {{"numbers", "123-45-6789\n"}}, kHeader + valid_123(1), "", 0},
      {"two FILEs and standard input", {"a", "-", "b"}, "12345\n",
       {{"a", "123-45-6789\n"}, {"b", "\n123-45-6789\n"}},
       "file\t" + kHeader + "a\t" + valid_123(1) + "-\t" + malformed(1, "12345", "too-few-digits") + "b\t" +
           malformed(1, "", "blank") + "b\t" + valid_123(2),
       "", 1},
      {"a FILE that cannot be read, and one that can", {"missing", "a"}, "",
       {{"a", "123-45-6789\n"}}, "file\t" + kHeader + "a\t" + valid_123(1),
       "vekscan: missing: No such file or directory\n", 2},
      {"a FILE that is a directory, and one that is not", {"dir", "a"}, "",
       {{"dir/x", ""}, {"a", "123-45-6789\n"}}, "file\t" + kHeader + "a\t" + valid_123(1),
       "vekscan: dir: " + directory + "\n", 2},
      {"a directory with a header to read", {"-c", "ssn", "dir"}, "", {{"dir/x", ""}}, kHeader,
       "vekscan: dir: " + directory + "\n", 2},
      {"- alone is standard input", {"-"}, "123-45-6789\n", {}, kHeader + valid_123(1), "", 0},
      {"records of 255, 256 and 257 bytes, the last before CR LF", {},
       sized(255) + "\n" + sized(256) + "\n" + sized(257) + "\n" + sized(256) + "\r\n" +
           sized(257) + "\r\n",
       {},
       kHeader + valid_123(1, sized(255)) + valid_123(2, sized(256)) +
           valid_123(3, sized(256) + "...") + valid_123(4, sized(256)) +
           valid_123(5, sized(256) + "..."),
       "", 0},
      {"CSV fields of 255, 256 and 257 bytes", {"-c", "1", "--no-header"},
       sized(255) + "\n" + sized(256) + ",x\n\"" + sized(257) + "\"\r\n", {},
       valid_123(1, sized(255)) + valid_123(2, sized(256)) +
           valid_123(3, sized(256) + "..."),
       "", 0},
  };
  for (const ScanCase& c : cases) expect_scans(c);
}

TEST(Vekscan, CsvAndJsonLines) {
  // The second name is the first as JSON must show it, with the quote escaped by a backslash. The
  // two have to change together.
  const std::string quoted_name = testing_windows_vekscan() ? "a b" : "a\"b";
  const std::string quoted_name_in_json = testing_windows_vekscan() ? "a b" : "a\\\"b";
  // Bytes that are not UTF-8 are replaced one for one: the six bytes FF C0 80 ED A0 80 give six
  // U+FFFD, while the valid three bytes E2 82 AC pass unchanged. A line end separates records
  // before characters are decoded, so E2 82 and AC on two lines give two replacements and then
  // one. The warning counts records, not bytes: three bad bytes in two records make 2. CSV rows
  // end in CR LF, and a quote inside a field is doubled, so 1"2 becomes "1""2".
  const ScanCase cases[] = {
      {"CSV: quoted when a comma, quote or line end is inside", {"-f", "csv"},
       "12,3\"45 6789\n000-00-0000\n", {},
       kCsvHeader +
           "1,\"12,3\"\"45 6789\",123-45-6789,valid,,123,45,6789,New York,1998-2003,unknown,yes,,\r\n" +
           "2,000-00-0000,000-00-0000,not-valid,\"area,group,serial\",000,00,0000,,,impossible,no,,\r\n",
       "", 1},
      {"CSV: malformed", {"-f", "csv", "--no-header"}, "x\n", {},
       "1,x,,malformed,blank,,,,,,malformed,no,,\r\n", "", 1},
      {"JSON lines", {"-f", "jsonl"}, "123-45-6789\n12345\n987-65-4320\n", {},
       "{\"line\":1,\"input\":\"123-45-6789\",\"number\":\"123-45-6789\",\"verdict\":\"valid\","
       "\"reasons\":[],\"area\":\"123\",\"group\":\"45\",\"serial\":\"6789\",\"place\":\"New York\","
       "\"years\":\"1998-2003\",\"today\":\"unknown\",\"possible\":true,\"issued_after\":null,\"issued_by\":null}\n" +
       json_malformed(2, "12345", "too-few-digits") +
       "{\"line\":3,\"input\":\"987-65-4320\",\"number\":\"987-65-4320\",\"verdict\":\"not-valid\","
       "\"reasons\":[\"area\",\"pocketbook\"],\"area\":\"987\",\"group\":\"65\","
       "\"serial\":\"4320\",\"place\":null,\"years\":null,\"today\":\"misused\",\"possible\":false,"
       "\"issued_after\":null,\"issued_by\":null}\n",
       "", 1},
      {"JSON lines: bytes that are not UTF-8, control characters, quotes", {"-f", "jsonl"},
       "\xff\xc0\x80\xed\xa0\x80\"\\\x01\xe2\x82\xac 123-45-6789\t\n", {},
       "{\"line\":1,\"input\":\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
       "\xEF\xBF\xBD\\\"\\\\\\u0001\xe2\x82\xac 123-45-6789\\t\",\"number\":\"123-45-6789\","
       "\"verdict\":\"valid\","
       "\"reasons\":[],\"area\":\"123\",\"group\":\"45\",\"serial\":\"6789\","
       "\"place\":\"New York\",\"years\":\"1998-2003\",\"today\":\"unknown\",\"possible\":true,"
       "\"issued_after\":null,\"issued_by\":null}\n",
       not_utf8_warning(1), 0},
      {"JSON lines: control bytes 0x10 to 0x1F, and DEL", {"-f", "jsonl"},
       "\x10\x1a\x1f\x7f\n", {}, json_malformed(1, "\\u0010\\u001a\\u001f\\u007f", "blank"), "", 1},
      {"JSON lines: a UTF-8 character cut by a line end", {"-f", "jsonl", "-c", "1", "--no-header"},
       "\xe2\x82\n\xac\n", {},
       json_malformed(1, "\xEF\xBF\xBD\xEF\xBF\xBD", "blank") + json_malformed(2, "\xEF\xBF\xBD", "blank"), not_utf8_warning(2), 1},
      {"CSV: quoted for a comma alone, or a carriage return alone", {"-f", "csv", "--no-header",
       "-c", "1"}, "\"1,2\"\n\"1\r2\"\n1\"2\n", {},
       csv_malformed(1, "\"1,2\"", "too-few-digits") + csv_malformed(2, "\"1\r2\"", "too-few-digits") + csv_malformed(3, "\"1\"\"2\"", "too-few-digits"),
       "", 1},
      // Windows allows no quote in a file name.
      {"JSON lines: the file name", {"-f", "jsonl", quoted_name, "-"}, "",
       {{quoted_name, "12345\n"}},
       "{\"file\":\"" + quoted_name_in_json + "\",\"line\":1,\"input\":\"12345\",\"number\":null,"
       "\"verdict\":\"malformed\",\"reasons\":[\"too-few-digits\"],\"area\":null,\"group\":null,\"serial\":null,\"place\":null,"
       "\"years\":null,\"today\":\"malformed\",\"possible\":false,\"issued_after\":null,\"issued_by\":null}\n",
       "", 1},
  };
  // The standard input given in the file name case is empty. It adds no row, but as a second FILE
  // it brings the "file" key into the rows.
  for (const ScanCase& c : cases) expect_scans(c);
}

// The input column keeps the spelling of the record, and the number column has one form for all of
// them. Where a record is malformed there is no number to give, so that column stays empty, or
// null in JSON lines.
TEST(Vekscan, NumberColumnAndMalformedReasons) {
  // U+FFFD in UTF-8, three bytes for each byte replaced.
  const std::string fffd = "\xEF\xBF\xBD";
  // The literals are split after "\xff" because a hex escape takes in all the hex digits that
  // follow it, and would swallow the 123. The unclosed quote runs to the end of the input, so its
  // field includes the line end, shown as \n, and its nine digits do not make it valid. In the
  // third record of the second case 32 letters come first: no digit falls within the part that is
  // searched, so the reason is blank and not too few digits.
  const ScanCase cases[] = {
      {"the number as ddd-dd-dddd, however it is spelt", {"--no-header"},
       "123 45 6789\n123456789\nSSN: 078-05-1120\n", {},
       valid_123(1, "123 45 6789") + valid_123(2, "123456789") +
           tsv({"3", "SSN: 078-05-1120", "078-05-1120", "not-valid", "pocketbook", "078", "05",
                "1120", "", "", "misused", "no", "", ""}),
       "", 1},
      {"each reason of a malformed record", {"--no-header"},
       "\n n/a \n" + std::string(32, 'x') + "123-45-6789\n12345678\n1234567890\n"
       "123-45-678                      9\n",
       {},
       malformed(1, "", "blank") + malformed(2, " n/a ", "blank") +
           malformed(3, std::string(32, 'x') + "123-45-6789", "blank") +
           malformed(4, "12345678", "too-few-digits") +
           malformed(5, "1234567890", "too-many-digits") +
           malformed(6, "123-45-678                      9", "too-few-digits"),
       "", 1},
      {"a quote never closed, around nine digits", {"-c", "1", "--no-header"},
       "123-45-6789\n\"123-45-6789\n", {},
       valid_123(1) + malformed(2, "123-45-6789\\n", "unclosed-quote"),
       "vekscan: -:2: unclosed quote\n", 1},
      {"CSV", {"-f", "csv", "--no-header"}, "1234567890\n", {},
       csv_malformed(1, "1234567890", "too-many-digits"), "", 1},
      {"JSON lines", {"-f", "jsonl"}, "n/a\n", {}, json_malformed(1, "n/a", "blank"), "", 1},
      {"TSV: a byte that is not UTF-8 is U+FFFD", {"--no-header"},
       "\xff" "123-45-6789\n\xe9t\xe9 \xc3\xa9\n", {},
       valid_123(1, fffd + "123-45-6789") + malformed(2, fffd + "t" + fffd + " \xc3\xa9", "blank"),
       not_utf8_warning(2), 1},
      {"CSV too, quoted as before", {"-f", "csv", "--no-header"},
       "\xff" "123-45-6789\n\xe9,\xe9\n", {},
       "1," + fffd + "123-45-6789,123-45-6789,valid,,123,45,6789,New York,1998-2003,unknown,yes,,\r\n" +
           csv_malformed(2, "\"" + fffd + "," + fffd + "\"", "blank"),
       not_utf8_warning(2), 1},
  };
  for (const ScanCase& c : cases) expect_scans(c);
}

// --only chooses which rows are written and nothing else. Rows keep the line numbers of the input,
// so the first one shown can be row 2, and the exit status still reflects records left out:
// "valid" alone gives 1 when a hidden record is malformed.
TEST(Vekscan, OnlySomeVerdicts) {
  // A second --only replaces the first and does not add to it. In the last case file a has no row
  // to show, yet the file column stays because two FILEs were named.
  const ScanCase cases[] = {
      {"not-valid and malformed", {"--only", "not-valid,malformed"},
       "123-45-6789\n000-00-0000\n12345\n", {},
       kHeader + tsv({"2", "000-00-0000", "000-00-0000", "not-valid", "area,group,serial", "000", "00", "0000",
                      "", "", "impossible", "no", "", ""}) + malformed(3, "12345", "too-few-digits"),
       "", 1},
      {"valid alone: the status still covers all", {"--only=valid"}, "123-45-6789\n12345\n", {},
       kHeader + valid_123(1), "", 1},
      {"none of them", {"--only", "malformed"}, "123-45-6789\n", {}, kHeader, "", 0},
      {"given twice: the last counts", {"--only", "valid", "--only", "malformed"},
       "123-45-6789\n12345\n", {}, kHeader + malformed(2, "12345", "too-few-digits"), "", 1},
      {"each FILE's rows named", {"--only", "malformed", "a", "b"}, "",
       {{"a", "123-45-6789\n"}, {"b", "123-45-6789\n12345\n"}},
       "file\t" + kHeader + "b\t" + malformed(2, "12345", "too-few-digits"), "", 1},
  };
  for (const ScanCase& c : cases) expect_scans(c);
}

// Rows come out in input order however many threads check them.
TEST(Vekscan, OneThreadAndEightGiveTheSameRows) {
  ScratchDir dir;
  write_fixture();
  std::string numbers;
  // Two spellings are mixed, with spaces for multiples of 7 and dashes otherwise: k = 7 gives "007
  // 07 0007" and k = 1234 gives "234-34-1234". The first record is all zeros, so the status is 1
  // whatever the others are.
  for (int k = 0; k < 200000; ++k) {
    char line[40];
    std::snprintf(line, sizeof line, k % 7 == 0 ? "%03d %02d %04d\n" : "%03d-%02d-%04d\n",
                  k % 1000, k % 100, k % 10000);
    numbers += line;
  }
  write_file("numbers", numbers);
  RunResult one = run_command(vekscan_command({"-j", "1", "numbers"}));
  RunResult eight = run_command(vekscan_command({"-j", "8", "numbers"}));
  EXPECT_EQ(one.status, 1);
  EXPECT_EQ(eight.status, 1);
  // 200,000 rows and the header.
  EXPECT_EQ(std::count(one.out.begin(), one.out.end(), '\n'), 200001);
  // A failure here prints the expression alone; EXPECT_EQ would print both outputs, which are
  // millions of bytes long.
  EXPECT_TRUE(one.out == eight.out);
  // The same records as a CSV column, for the other way of reading input. JSON lines have no
  // header row, so the count below is 200,000 exactly.
  write_file("numbers.csv", "ssn\n" + numbers);
  one = run_command(vekscan_command({"-j", "1", "-c", "ssn", "-f", "jsonl", "numbers.csv"}));
  eight = run_command(vekscan_command({"-j", "8", "-c", "ssn", "-f", "jsonl", "numbers.csv"}));
  EXPECT_EQ(std::count(one.out.begin(), one.out.end(), '\n'), 200000);
  EXPECT_TRUE(one.out == eight.out);
  // Escapes six bytes for one: the rows of a block come out in pieces.
  std::string controls;
  // Fifteen control bytes a record become 90 in its JSON text, so the output is far larger than
  // the input.
  for (int k = 0; k < 100000; ++k) controls += std::string(15, '\x01') + "\n";
  write_file("controls", controls);
  one = run_command(vekscan_command({"-j", "1", "-f", "jsonl", "controls"}));
  eight = run_command(vekscan_command({"-j", "8", "-f", "jsonl", "controls"}));
  std::string escaped;
  for (int k = 0; k < 15; ++k) escaped += "\\u0001";
  // Comparing the two runs shows only that they agree. The first row and the count of rows also
  // tie them to the right content.
  const std::string first = json_malformed(1, escaped, "blank");
  EXPECT_EQ(std::count(one.out.begin(), one.out.end(), '\n'), 100000);
  EXPECT_EQ(one.out.substr(0, first.size()), first);
  EXPECT_TRUE(one.out == eight.out);
}

extern "C" char** environ;

// Under a limit of processes that lets it start no thread, vekscan goes on
// with the one it has and says so once.
TEST(Vekscan, GoesOnWithTheThreadsItHas) {
  if (testing_windows_vekscan()) GTEST_SKIP() << "Wine runs only as the owner of its prefix";
  ScratchDir dir;
  write_fixture();
  write_file("numbers", "123-45-6789\n12345\n");
  // Root has no such limit: the program runs as nobody, who must reach it
  // and the data.
  chmod(dir.path().c_str(), 0755);
  // The copy lies below the scratch directory, which was just opened to other users, since the
  // tested program may lie where nobody cannot reach it. copy_file makes no directories, so bin is
  // created first.
  std::filesystem::path program = dir.path() / "bin" / "vekscan";
  std::filesystem::create_directory(program.parent_path());
  std::filesystem::copy_file(vekscan_under_test(), program);
  std::vector<std::string> command = program_command(program.string(), {"-j", "4", "numbers"});
  std::vector<char*> argv = argv_of(command);
  // LeakSanitizer's check at the end needs a thread of its own.
  std::vector<std::string> environment;
  // Used as it stands when the environment has no ASAN_OPTIONS. Otherwise the loop adds the option
  // to the end of the existing value, so that the caller's other options are kept and this one,
  // read last, decides.
  std::string sanitizer = "ASAN_OPTIONS=detect_leaks=0";
  for (char** variable = environ; *variable != nullptr; ++variable) {
    std::string text = *variable;
    // The old variable is held back here and added once after the loop, as two entries of one name
    // would leave it open which counts.
    if (text.rfind("ASAN_OPTIONS=", 0) == 0) {
      sanitizer = text + ":detect_leaks=0";
    } else {
      environment.push_back(text);
    }
  }
  environment.push_back(sanitizer);
  std::vector<char*> envp = argv_of(environment);
  // Both streams are opened before the fork, so the child writes into the files that the parent
  // reads afterwards.
  std::FILE* out = scratch_stream();
  std::FILE* err = scratch_stream();
  pid_t pid = fork();
  // The child leaves through execvpe or _exit. A plain exit would run the test program's exit
  // handlers and flush its copied output buffers a second time. The codes 96 to 99 tell which step
  // failed.
  if (pid == 0) {
    dup2(fileno(out), 1);
    dup2(fileno(err), 2);
    // The group goes first: once the user is no longer root, setgid would be refused. Without root
    // the program simply runs as the current user.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(99);
    // This process is the one the limit allows.
    rlimit one{1, 1};
    // On Linux threads count against this limit too. execvpe replaces the process and adds none,
    // so the program starts, but its first attempt to start a thread fails with EAGAIN, the
    // "Resource temporarily unavailable" expected below.
    if (setrlimit(RLIMIT_NPROC, &one) != 0) _exit(96);
    execvpe(argv[0], argv.data(), envp.data());
    // EACCES has its own code because it means that the user could not reach or run the copy,
    // which says nothing about vekscan; the test is then skipped. Other failures of execvpe give
    // 98 and fail the status check at the end.
    _exit(errno == EACCES ? 97 : 98);
  }
  int status = wait_vek(pid);
  if (status == 97) GTEST_SKIP() << "nobody may not run " << program;
  // Both rows must still come out, complete and in order, from the one thread.
  EXPECT_EQ(stream_contents(out), kHeader + valid_123(1) + malformed(2, "12345", "too-few-digits"));
  EXPECT_EQ(stream_contents(err),
            "vekscan: could start only 1 of 4 threads: Resource temporarily unavailable\n");
  // The status comes from the malformed second record; the lack of threads does not change it.
  EXPECT_EQ(status, 1);
}

}  // namespace
