// vekscan's regular files of lines read in parts by many workers at once,
// after the one reader's first block: whatever falls on a part's ends or on
// the reader's (a CR LF split between two, a line longer than a part or than
// a block, a character cut in two), the rows and messages are the ones
// reading the file on one worker gives, row for row, in order. UTF-16 and
// Latin-1 stay with the one reader; a file that grows or shrinks while it is
// read gives whole rows, in order.

#include <fcntl.h>
#include <signal.h>
#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "fixture_data.h"
#include "records/line_parts.h"
#include "run_program.h"
#include "scratch_dir.h"
#include "vekscan_runs.h"

namespace {

constexpr std::size_t kPart = kPartBytes;
constexpr std::size_t kBlock = kBlockBytes;

// Lines of numbers in the common spellings, and blank, bad and long ones
// (which keep the rows few), up to exactly size bytes: the last line is cut
// to fit, and ends with a line feed.
std::string lines_up_to(std::size_t size) {
  static const std::string kLong(3000, '7');
  static const std::string kLines[] = {"123-45-6789\n", "123456789\n", "078-05-1120\r\n", "\n",
                                       "12-3\n", "987-65-4321\r", kLong + "\n"};
  std::string text;
  for (std::size_t k = 0; text.size() < size; ++k) text += kLines[k % 7];
  text.resize(size);
  if (size > 0) text.back() = '\n';
  return text;
}

// text, then ends, so that ends starts at offset at: lines up to there first.
std::string at(std::size_t offset, const std::string& ends, const std::string& before = "") {
  return before + lines_up_to(offset - before.size()) + ends;
}

// Where two outputs part, and the rows there, for a message of some size.
std::string first_difference(const std::string& got, const std::string& want) {
  std::size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  std::size_t from = want.rfind('\n', at == 0 ? 0 : at - 1);
  from = from == std::string::npos ? 0 : from + 1;
  return "at byte " + std::to_string(at) + ": got \"" + got.substr(from, 200) + "\", not \"" +
         want.substr(from, 200) + "\"";
}

struct PartCase {
  const char* name;
  std::string text;
};

// The case's file read by 1 worker and by several, in TSV and JSON lines,
// with -s; the same rows, messages and status. lines: how many lines the
// reader finds in it, or -1 not to count them.
void expect_same_rows(const PartCase& c) {
  ScratchDir dir;
  write_fixture();
  write_file("in.txt", c.text);
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"in.txt"},
           {"-f", "jsonl", "in.txt", "in.txt"},
           {"-s", "--only", "valid,malformed", "-f", "csv", "--mask", "in.txt"}}) {
    std::vector<std::string> one = {"-j", "1"};
    one.insert(one.end(), args.begin(), args.end());
    RunResult serial = run_command(vekscan_command(one));
    for (const char* jobs : {"2", "8"}) {
      std::vector<std::string> many = {"-j", jobs};
      many.insert(many.end(), args.begin(), args.end());
      RunResult parts = run_command(vekscan_command(many));
      std::string what = std::string(c.name) + ", -j " + jobs + " " + args[0];
      EXPECT_TRUE(parts.out == serial.out) << what << ": " << first_difference(parts.out, serial.out);
      EXPECT_EQ(rate_as_n(parts.err), rate_as_n(serial.err)) << what;
      EXPECT_EQ(parts.status, serial.status) << what;
    }
  }
}

TEST(VekscanParts, WhatFallsOnAPartsEndsGivesTheRowsOfOneReader) {
  const std::string mark = "\xEF\xBB\xBF";
  const std::string huge(3 * kPart + 17, '7');
  const std::string block_line(kBlock, '7');
  const PartCase cases[] = {
      {"an empty file", ""},
      {"a byte order mark alone", mark},
      {"one line without its end", "123-45-6789"},
      {"a CR LF split between two parts", at(kPart - 1, "\r\n123-45-6789\n")},
      {"a CR LF just before a part", at(kPart - 2, "\r\n123-45-6789\n")},
      {"a CR LF just after a part's start", at(kPart, "\r\n123-45-6789\n")},
      {"a CR alone on a part's last byte", at(kPart - 1, "\r123-45-6789\n")},
      {"a CR alone on a part's first byte", at(kPart, "\r123-45-6789\n")},
      {"a line feed on a part's last byte", at(kPart - 1, "\n123-45-6789\n")},
      {"a line feed on a part's first byte", at(kPart, "\n123-45-6789\n")},
      {"a last line without its end, across a part's end", at(kPart - 4, "123-45-6789")},
      {"a last line ending in a CR alone, across a part's end", at(kPart - 4, "123-45-6789\r")},
      {"a file that ends on a part's end", lines_up_to(2 * kPart)},
      {"a file that ends a byte after a part's end", lines_up_to(2 * kPart + 1)},
      {"a file that ends a byte before a part's end", lines_up_to(2 * kPart - 1)},
      {"one line longer than a part, across three", at(kPart - 100, huge + "\n123-45-6789\n")},
      {"one line longer than a part, ending in a CR LF on a part's end",
       at(kPart - 100, std::string(2 * kPart + 99, '7') + "\r\n123-45-6789\n")},
      {"a line longer than a block ending in a CR LF inside a part",
       at(kPart + 100, block_line + std::string(50, '7') + "\r\n123-45-6789\n")},
      {"a CR LF split by the end of a part's first block",
       lines_up_to(kPart) + lines_up_to(kBlock - 1) + "\r\n123-45-6789\n"},
      {"a line as long as a block", at(kPart - 10, block_line + "\n123-45-6789\n")},
      {"a line a byte shorter than a block", at(kPart - 10, block_line.substr(1) + "\n1\n")},
      {"a line a byte shorter than a block, ended by a CR alone",
       at(kPart - 10, block_line.substr(1) + "\r1\n")},
      {"a line a byte shorter than a block, ended by a CR LF",
       at(kPart - 10, block_line.substr(1) + "\r\n1\n")},
      {"a line longer than a block without its end", at(kPart - 10, block_line + "77")},
      {"a last line as long as a block, without its end, in a character cut short",
       at(kPart - 10, block_line.substr(2) + "\xE2\x82")},
      {"a last line a byte shorter than a block, without its end, in a character cut short",
       at(kPart - 10, block_line.substr(3) + "\xE2\x82")},
      {"bytes that are not UTF-8 past a long line's first block",
       at(kPart - 10, block_line + "\xFF\xFE\n\xFF\n")},
      {"a character cut by a long line's first block",
       at(kPart - 10, block_line.substr(2) + "\xE2\x82\xAC\n")},
      {"a character cut by a part's end", at(kPart - 1, "\xE2\x82\xAC\n\xC3\n")},
      {"a byte order mark, and a CR LF on a part's end", at(kPart - 1, "\r\n123-45-6789\n", mark)},
      {"more lines across a part's end than a block holds records",
       at(kPart - 9000, std::string(18000, '\n'))},
      {"CRs alone across a part's end", at(kPart - 9001, std::string(18000, '\r'))},
      {"CR LFs across a part's end", at(kPart - 9001, [] {
         std::string text;
         while (text.size() < 18000) text += "\r\n";
         return text;
       }())},
      {"lines that look like CSV with a header, for the warning",
       "name,ssn\nann,123-45-6789\n" + lines_up_to(3 * kPart)},
      // Where the one reader hands the file on to the parts.
      {"a CR LF split by the reader's first block", at(kBlock - 1, "\r\n" + lines_up_to(kPart))},
      {"a CR alone on the reader's first block's last byte",
       at(kBlock - 1, "\r" + lines_up_to(kPart))},
      {"a line longer than a block after the reader's first", at(kBlock - 5, huge + "\n1\n")},
      {"the first line longer than a block", huge + "\n" + lines_up_to(kPart)},
      {"first lines too few for the look in a block",
       std::string(kBlock / 2, '1') + "\n" + std::string(kBlock, '2') + "\n" + lines_up_to(kPart)},
  };
  for (const PartCase& c : cases) expect_same_rows(c);
}

TEST(VekscanParts, TheLinesOfManyPartsAreNumberedInTurn) {
  // Each line's row is its own, numbered: no part's lines counted twice, or
  // left out, or written out of turn.
  ScratchDir dir;
  write_fixture();
  std::string text;
  std::string rows = vekscan_header();
  for (long line = 1; text.size() < 6 * kPart; ++line) {
    text += line % 3 == 0 ? "123456789\r\n" : line % 3 == 1 ? "123-45-6789\n" : "123-45-6789\r";
    rows += valid_123(static_cast<int>(line), line % 3 == 0 ? "123456789" : "123-45-6789");
  }
  write_file("in.txt", text);
  for (const char* jobs : {"1", "2", "7"}) {
    RunResult got = run_command(vekscan_command({"-j", jobs, "in.txt"}));
    EXPECT_TRUE(got.out == rows) << "-j " << jobs << ": " << got.out.size() << " bytes";
    EXPECT_EQ(got.status, 0) << "-j " << jobs;
  }
}

TEST(VekscanParts, SeveralFilesReadInPartsKeepTheirOrder) {
  ScratchDir dir;
  write_fixture();
  write_file("a.txt", lines_up_to(3 * kPart + 11));
  write_file("b.txt", "123-45-6789\n");
  write_file("c.txt", at(kPart - 1, "\r\n123-45-6789"));
  const std::vector<std::string> args = {"a.txt", "b.txt", "c.txt", "a.txt"};
  std::vector<std::string> one = {"-j", "1", "-s"};
  one.insert(one.end(), args.begin(), args.end());
  std::vector<std::string> many = {"-j", "6", "-s"};
  many.insert(many.end(), args.begin(), args.end());
  RunResult serial = run_command(vekscan_command(one));
  RunResult parts = run_command(vekscan_command(many));
  EXPECT_TRUE(parts.out == serial.out) << parts.out.size() << " bytes against " << serial.out.size();
  EXPECT_EQ(rate_as_n(parts.err), rate_as_n(serial.err));
  EXPECT_EQ(parts.status, serial.status);
}

TEST(VekscanParts, Utf16AndLatin1StayWithTheOneReader) {
  ScratchDir dir;
  write_fixture();
  std::string text = "\xFF\xFE";
  std::string rows = vekscan_header();
  for (int line = 1; text.size() < 3 * kPart; ++line) {
    for (char c : std::string("123-45-6789\r\n")) text += std::string{c, '\0'};
    rows += valid_123(line);
  }
  write_file("in.txt", text);
  RunResult got = run_command(vekscan_command({"-j", "4", "in.txt"}));
  EXPECT_TRUE(got.out == rows) << got.out.substr(0, 400);
  EXPECT_EQ(got.status, 0);
  write_file("latin.txt", at(kPart - 1, "\xE9\r\n123-45-6789\n"));
  RunResult serial = run_command(vekscan_command({"-j", "1", "--encoding", "latin1", "latin.txt"}));
  RunResult many = run_command(vekscan_command({"-j", "4", "--encoding", "latin1", "latin.txt"}));
  EXPECT_TRUE(many.out == serial.out);
  EXPECT_EQ(many.status, serial.status);
}

// CSV: a header, then rows of "id,ssn,note" up to exactly offset, the last
// row's note longer to fit; then tail.
std::string csv_at(std::size_t offset, const std::string& tail, const std::string& before = "") {
  std::string text = before + "id,ssn,note\n";
  static const char* const kRows[] = {"1,123-45-6789,x\n", "2,078-05-1120,\"a, b\"\n",
                                      "3,123456789,\"say \"\"hi\"\"\"\n", "4,,\n"};
  for (std::size_t k = 0; text.size() + 40 < offset; ++k) text += kRows[k % 4];
  std::string last = "5,123-45-6789,";
  last += std::string(offset - text.size() - last.size() - 1, 'x') + "\n";
  return text + last + tail;
}

struct CsvPartCase {
  const char* name;
  std::string text;
};

// The CSV file read by 1 worker and by several, with each of the ways its
// records are read: the same rows, messages and status.
void expect_same_csv_rows(const CsvPartCase& c) {
  ScratchDir dir;
  write_fixture();
  write_file("in.csv", c.text);
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"-c", "ssn", "in.csv"},
           {"-c", "ssn", "--keep", "-f", "jsonl", "in.csv", "in.csv"},
           {"-c", "2", "--no-header", "-f", "csv", "in.csv"},
           {"-s", "-c", "ssn", "--born", "note", "in.csv"}}) {
    std::vector<std::string> one = {"-j", "1"};
    one.insert(one.end(), args.begin(), args.end());
    RunResult serial = run_command(vekscan_command(one));
    for (const char* jobs : {"2", "5"}) {
      std::vector<std::string> many = {"-j", jobs};
      many.insert(many.end(), args.begin(), args.end());
      RunResult parts = run_command(vekscan_command(many));
      std::string what = std::string(c.name) + ", -j " + jobs + " " + args[0] + " " + args[2];
      EXPECT_TRUE(parts.out == serial.out) << what << ": " << first_difference(parts.out, serial.out);
      EXPECT_EQ(rate_as_n(parts.err), rate_as_n(serial.err)) << what;
      EXPECT_EQ(parts.status, serial.status) << what;
    }
  }
}

TEST(VekscanParts, CsvRecordsAcrossAPartsEndGiveTheRowsOfOneReader) {
  // Parts end at multiples of kPartBytes; the one reader hands the file on
  // after its first block, about kBlockBytes in.
  constexpr std::size_t kCsvPart = kPartBytes;
  const std::string mark = "\xEF\xBB\xBF";
  const std::string rows = "6,123-45-6789,y\n7,078-05-1120,z\n";
  const CsvPartCase cases[] = {
      {"a quoted field's line feeds across a part's end",
       csv_at(kCsvPart - 10, "8,123-45-6789,\"one\ntwo\n\nthree\"\n" + rows)},
      {"a quoted field's CR LFs across a part's end",
       csv_at(kCsvPart - 10, "8,123-45-6789,\"one\r\ntwo\r\n\r\nthree\"\r\n" + rows)},
      {"a quoted field's line feeds across the reader's first block",
       csv_at(kBlock - 10, "8,123-45-6789,\"one\ntwo\n\nthree\"\n" + rows)},
      {"a doubled quote split by the reader's first block", csv_at(kBlock - 16, "8,123-45-6789,\"ab\"\"\n\"\n" + rows)},
      {"a closing quote on the reader's first block's last byte", csv_at(kBlock - 15, "8,123-45-6789,\"\n\"\n" + rows)},
      {"an opening quote after the reader's first block", csv_at(kBlock - 14, "8,123-45-6789,\"\n\"\n" + rows)},
      {"a CR LF split by the reader's first block", csv_at(kBlock - 1, "\r\n" + rows)},
      {"CRs alone across a part's end", csv_at(kCsvPart - 3, "8,123-45-6789,q\r9,123-45-6789,\"\r\"\r" + rows)},
      {"a quote inside a field opens nothing", csv_at(kCsvPart - 20, "8,12\"3,x\n9,078-05-1120,\"\n\"\n" + rows)},
      {"text after a closing quote", csv_at(kCsvPart - 20, "8,\"12\"3,x\n9,\"078-05-1120\"\"\",\"\n\"\n" + rows)},
      {"a record longer than a part", csv_at(kCsvPart - 5, "8,123-45-6789,\"" + std::string(3 * kCsvPart, '\n') + "\"\n" + rows)},
      {"a quote still open at the end", csv_at(kCsvPart + 7, "8,123-45-6789,\"open\n9,078-05-1120\n")},
      {"a last record without its line end", csv_at(2 * kCsvPart, "8,123-45-6789")},
      {"a file that ends on a part's end", csv_at(kCsvPart, "")},
      {"a byte order mark and a header over two lines",
       "\xEF\xBB\xBF\"i\nd\",ssn,note\n" + csv_at(kCsvPart, rows).substr(12)},
      {"bytes that are not UTF-8 on a part's end", csv_at(kCsvPart - 2, "\xC3\n8,\xFF" "123-45-6789,\xE2\x82\n" + rows)},
      {"blank lines", csv_at(kCsvPart - 2, std::string(kCsvPart, '\n') + rows)},
      {"a doubled quote split by a part's end", csv_at(kCsvPart - 18, "8,123-45-6789,\"ab\"\"\n\"\n" + rows)},
      {"a closing quote on a part's last byte", csv_at(kCsvPart - 17, "8,123-45-6789,\"\n\"\n" + rows)},
      {"an opening quote on a part's last byte", csv_at(kCsvPart - 15, "8,123-45-6789,\"\n\"\n" + rows)},
      {"an opening quote on a part's first byte", csv_at(kCsvPart - 14, "8,123-45-6789,\"\n\"\n" + rows)},
      {"a quoted field from one part into the next, a delimiter on the part's end",
       csv_at(kCsvPart - 15, "8,123-45-6789,\"a,b\nc\"\n" + rows)},
      {"a CR LF split by a part's end", csv_at(kCsvPart - 1, "\r\n" + rows)},
      {"a CR alone in quotes on a part's end", csv_at(kCsvPart - 16, "8,123-45-6789,\"\r\"\r" + rows)},
      {"a stray quote on a part's end", csv_at(kCsvPart - 14, "8,1\"23,\"x\ny\"\n" + rows)},
      {"a header alone", "id,ssn,note\n"},
      {"an empty file", ""},
      {"a byte order mark before the header", csv_at(kCsvPart - 1, "\r\n" + rows, mark)},
      // Where a part's one-pass scan could go wrong.
      {"a quoted field over a whole part, its doubled quotes after delimiters", [&] {
         std::string field = "8,123-45-6789,\"";
         while (field.size() < 2 * kCsvPart + 100) field += "a,\"\"b\"\",c\n";
         return csv_at(kCsvPart - 40, field + "\"\n" + rows);
       }()},
      {"a run of quotes across a part's end, in a quoted field and outside",
       csv_at(kCsvPart - 17, "8,123-45-6789,\"" + std::string(41, '"') + "\n\"\n9,1" +
                                 std::string(11, '"') + "2,x\n" + rows)},
      {"empty quoted fields across a part's end", [&] {
         std::string fields = "8,123-45-6789";
         while (fields.size() < 200) fields += ",\"\"";
         return csv_at(kCsvPart - 101, fields + ",\"\n\"\n" + rows);
       }()},
  };
  for (const CsvPartCase& c : cases) expect_same_csv_rows(c);

}

#if !defined(_WIN32)
// A stop signal ends a run reading one large regular file in parts at once,
// its rows whole and in order: the signal is noted though no read waits.
// The rows are taken slowly, so that the whole file would take far longer.
TEST(VekscanParts, AStopSignalEndsARunOnOneLargeFile) {
  if (testing_windows_vekscan()) GTEST_SKIP() << "no POSIX signals for a Windows program";
  constexpr long kLines = 1000000;  // 12 MB; its rows, 60 MB, take 10 s as read
  std::string text;
  for (long line = 0; line < kLines; ++line) text += "123-45-6789\n";
  for (const char* file : {"in.txt", "in.csv"}) {
    ScratchDir dir;
    write_fixture();
    bool csv = std::string(file) == "in.csv";
    write_file(file, csv ? "ssn\n" + text : text);
    std::vector<std::string> args = {"-j", "8", file};
    if (csv) args = {"-j", "8", "-c", "ssn", file};
    Running run = start_on_pipes(args);
    ASSERT_GE(run.pid, 0);
    close(run.in);
    std::string rows;
    char chunk[65536];
    auto started = std::chrono::steady_clock::now();
    bool sent = false;
    for (ssize_t got; (got = read(run.out, chunk, sizeof chunk)) > 0;) {
      rows.append(chunk, static_cast<std::size_t>(got));
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (!sent && std::chrono::steady_clock::now() - started > std::chrono::milliseconds(500)) {
        kill(run.pid, SIGTERM);
        sent = true;
      }
      ASSERT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << file;
    }
    close(run.out);
    EXPECT_EQ(wait_within(run.pid, 5), 128 + SIGTERM) << file;
    std::fclose(run.err);
    std::string expected = vekscan_header();
    for (long line = 1 + (csv ? 1 : 0); expected.size() < rows.size(); ++line) {
      expected += valid_row(line);
    }
    EXPECT_TRUE(rows == expected) << file << ": " << first_difference(rows, expected);
    EXPECT_LT(rows.size(), 30000000u) << file;
  }
}

// A file that changes while vekscan, held up by a full pipe, reads it: rows
// whole and in order, of the lines there were and are.
TEST(VekscanParts, AFileThatGrowsOrShrinksWhileRead) {
  if (testing_windows_vekscan()) GTEST_SKIP() << "a Windows program's pipes are Wine's";
  // 4.8 MB: far more than the workers read ahead of the rows written (at
  // -j 4, six blocks each and a part).
  constexpr long kLines = 400000;
  std::string text;
  for (long line = 0; line < kLines; ++line) text += "123-45-6789\n";
  for (bool grows : {true, false}) {
    ScratchDir dir;
    write_fixture();
    write_file("in.txt", text);
    Running run = start_on_pipes({"-j", "4", "in.txt"});
    ASSERT_GE(run.pid, 0);
    close(run.in);
    // Held up by the pipe, a few parts read.
    for (int k = 0; k < 500 && bytes_read_by(run.pid) < 100000; ++k) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (grows) {
      int fd = open("in.txt", O_WRONLY | O_APPEND);
      ASSERT_GE(fd, 0);
      write_all(fd, text);
      close(fd);
    } else {
      ASSERT_EQ(truncate("in.txt", static_cast<off_t>(text.size() / 2)), 0);
    }
    std::string out;
    EXPECT_TRUE(read_lines(run.out, &out));
    close(run.out);
    EXPECT_EQ(wait_within(run.pid, 60), 0) << grows;
    std::fclose(run.err);
    long rows = grows ? 2 * kLines : kLines / 2;
    std::string expected = vekscan_header();
    for (long line = 1; line <= rows; ++line) expected += valid_row(line);
    if (grows) {
      EXPECT_TRUE(out == expected) << "grows: " << out.size() << " bytes";
    } else {
      // What was read before the file shrank is checked too: the rows are
      // those of its first lines, however many, and whole.
      ASSERT_GE(out.size(), expected.size());
      EXPECT_EQ(out.substr(0, expected.size()), expected);
      std::string all = vekscan_header();
      for (long line = 1; all.size() < out.size(); ++line) all += valid_row(line);
      EXPECT_TRUE(out == all) << "shrinks: " << out.size() << " bytes";
    }
  }
}
#endif

}  // namespace
