// vekfind run as a user runs it, on the shipped data: a case table of
// command lines, their files and standard input, and what each must write
// and answer; then the redacted copies.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "program_case.h"
#include "run_program.h"
#include "scratch_dir.h"

namespace {

// Runs the built vekfind program on the source tree's data and checks its rows, messages, exit
// status and redacted copies. vekfind_command puts the data directory before a test's own
// arguments; the case table goes through expect_finds, while the later tests write their files,
// run the command and compare the results themselves. Each case or test has its own ScratchDir, so
// nothing carries over. The long inputs are generated, and what is expected of them follows from
// how they were built or from a run with one thread.
const std::string kData = VEK_SOURCE_DIR "/data";
// Lines count from 1, offsets from 0. The Latin-1 case has 7 bytes before its number and gives 7;
// the UTF-16 case gives 4 for the characters of "SSN ", leaving out the mark and not counting two
// bytes for each.
const std::string kHeader = "file\tline\toffset\ttext\tnumber\ttoday\tverdict\treasons\tscore\twords\n";

std::vector<std::string> vekfind_command(std::vector<std::string> args) {
  args.insert(args.begin(), {"-d", kData});
  return program_command(VEKFIND_PROGRAM, args);
}

using FindCase = ProgramCase;

// The scratch directory must exist before the case runs and last until it ends, since the command
// line names its files relative to it.
void expect_finds(const FindCase& c) {
  ScratchDir dir;
  expect_case(c, vekfind_command(c.args), c.err);
}

// A refused command line gets its message and then this text, with status 2. Trouble with a file,
// such as a missing one or a copy that would land on its input, gives status 2 without it.
const std::string kUsage =
    "usage: vekfind [-d DIR] [-f tsv|csv|jsonl] [-j N] [-q] [-s] [-o FILE] [--only LIST]\n"
    "               [--mask] [--encoding NAME] [--no-header] [--binary]\n"
    "               [--redact[=all] (-o FILE | --suffix SUFFIX)] [FILE...]\n";

// The offsets in the table follow from these lines: the first two take 21 and 19 bytes, so the
// third starts at 40 and its SSN, 11 bytes on, at 51. Changing a word moves the later offsets and
// can change a score: the number after "Phone" gets -2, the one after "order" -3.
const std::string kMail =
    "From: hr@example.com\n"
    "Phone: 555-12-3456\n"
    "Her SSN is 001-01-0002; order 123456789.\n"
    "The wallet card's 078-05-1120.\n";

// Status 0 means something was found, 1 nothing, 2 trouble, and trouble wins even when another
// FILE has a find. The -s counts by today take in found numbers, not candidates: in file a,
// 000-00-0000 is a candidate but appears under no answer.
TEST(Vekfind, AnswersEachCommandLine) {
  // The fields run: name, arguments, standard input, files, standard output, standard error,
  // status. Texts with NUL bytes carry their length, 32 for the UTF-16 mark and 15 characters,
  // since a plain literal would end at the first NUL. Literals are split where a digit follows
  // \xA0 or \0, or the escape would take the digit in.
  const FindCase cases[] = {
      {"a find: status 0", {}, "SSN 001-01-0002\n", {},
       kHeader + "-\t1\t4\t001-01-0002\t001-01-0002\tissued\tvalid\t\t5\tssn\n", "", 0},
      {"nothing: status 1", {}, "no numbers here\n", {}, kHeader, "", 1},
      {"by default, what can be a number and scores 0 or more", {"mail"}, "", {{"mail", kMail}},
       kHeader + "mail\t3\t51\t001-01-0002\t001-01-0002\tissued\tvalid\t\t5\tssn\n", "", 0},
      {"--only all,score=any: every candidate", {"--only", "all,score=any", "--no-header", "mail"},
       "", {{"mail", kMail}},
       "mail\t2\t28\t555-12-3456\t555-12-3456\tissued\tvalid\t\t-2\tphone\n"
       "mail\t3\t51\t001-01-0002\t001-01-0002\tissued\tvalid\t\t5\tssn\n"
       "mail\t3\t70\t123456789\t123-45-6789\tassignable\tnot-valid\tnot-issued\t-3\torder\n"
       "mail\t4\t99\t078-05-1120\t078-05-1120\tmisused\tnot-valid\tpocketbook\t1\t\n",
       "", 0},
      {"--only by today", {"--only", "misused", "--no-header", "mail"}, "", {{"mail", kMail}},
       "mail\t4\t99\t078-05-1120\t078-05-1120\tmisused\tnot-valid\tpocketbook\t1\t\n", "", 0},
      {"--only by score", {"--only", "score=5", "--no-header", "-"}, "SSN 001-01-0002 002-02-0003\n",
       {}, "-\t1\t4\t001-01-0002\t001-01-0002\tissued\tvalid\t\t5\tssn\n", "", 0},
      {"--only by today, none: status 1", {"--only", "itin", "-q", "mail"}, "",
       {{"mail", kMail}}, "", "", 1},
      {"--mask", {"--mask", "--no-header"}, "001 01 0002\n", {},
       "-\t1\t0\t*** ** 0002\t***-**-0002\tissued\tvalid\t\t0\t\n", "", 0},
      {"CSV rows", {"-f", "csv"}, "SS#: 001.01.0002\n", {},
       "file,line,offset,text,number,today,verdict,reasons,score,words\r\n"
       "-,1,5,001.01.0002,001-01-0002,issued,valid,,4,ssn\r\n", "", 0},
      {"JSON lines", {"-f", "jsonl", "--only", "all"}, "acct, ssn 001010002\n", {},
       "{\"file\":\"-\",\"line\":1,\"offset\":10,\"text\":\"001010002\",\"number\":\"001-01-0002\","
       "\"today\":\"issued\",\"verdict\":\"valid\",\"reasons\":[],\"score\":1,"
       "\"words\":[\"ssn\",\"account\"]}\n", "", 0},
      {"a CSV column's name scores its finds", {"--no-header", "people.csv"}, "",
       {{"people.csv", "name,ssn,phone\nA,001010002,002020003\nB,003030004,004040005\n"}},
       "people.csv\t2\t17\t001010002\t001-01-0002\tissued\tvalid\t\t4\tssn\n"
       "people.csv\t3\t39\t003030004\t003-03-0004\tissued\tvalid\t\t4\tssn\n", "", 0},
      {"-q writes nothing", {"-q"}, "SSN 001-01-0002\n", {}, "", "", 0},
      {"-s counts by file and today", {"-q", "-s", "a", "b"}, "",
       {{"a", "001-01-0002 000-00-0000\n"}, {"b", "none\n"}}, "",
       "vekfind: a: 2 candidates, 1 found; today: 0 malformed, 0 impossible, 0 itin, 0 misused,"
       " 1 issued, 0 assignable, 0 unknown\n"
       "vekfind: b: 0 candidates, 0 found; today: 0 malformed, 0 impossible, 0 itin, 0 misused,"
       " 0 issued, 0 assignable, 0 unknown\n"
       "vekfind: 2 candidates, 1 found; today: 0 malformed, 0 impossible, 0 itin, 0 misused,"
       " 1 issued, 0 assignable, 0 unknown\n", 0},
      {"Latin-1 bytes around a find", {"--no-header", "--encoding", "latin1"},
       "n\xBA SSN\xA0" "001-01-0002\xE9\n", {},
       "-\t1\t7\t001-01-0002\t001-01-0002\tissued\tvalid\t\t5\tssn\n", "", 0},
      {"UTF-16 with its mark", {"--no-header"}, std::string("\xFF\xFES\0S\0N\0 \0" "0\0" "0\0" "1\0"
       "-\0" "0\0" "1\0" "-\0" "0\0" "0\0" "0\0" "2\0", 32), {},
       "-\t1\t4\t001-01-0002\t001-01-0002\tissued\tvalid\t\t5\tssn\n", "", 0},
      {"a binary file is said and skipped", {"--no-header", "bin"}, "",
       {{"bin", std::string("SSN 001-01-0002\0", 16)}}, "",
       "vekfind: bin: binary file, skipped (--binary reads it)\n", 1},
      {"--binary reads it", {"--no-header", "--binary", "bin"}, "",
       {{"bin", std::string("SSN 001-01-0002\0", 16)}},
       "bin\t1\t4\t001-01-0002\t001-01-0002\tissued\tvalid\t\t5\tssn\n", "", 0},
      {"a missing file is trouble, the others are read", {"--no-header", "missing", "a"}, "",
       {{"a", "001-01-0002\n"}}, "a\t1\t0\t001-01-0002\t001-01-0002\tissued\tvalid\t\t1\t\n",
       "vekfind: missing: No such file or directory\n", 2},
      {"--only refuses a name it does not know", {"--only", "valid,bogus"}, "", {}, "",
       "vekfind: --only takes today's answers (malformed, impossible, itin, misused, issued, "
       "assignable, unknown), verdicts (valid, not-valid, malformed), possible, all and score=N "
       "(-99 to 99, or any), separated by commas\n" + kUsage, 2},
      {"--redact needs somewhere to write", {"--redact", "a"}, "", {{"a", "x"}}, "",
       "vekfind: --redact needs -o FILE or --suffix SUFFIX: it never writes over its input\n" +
           kUsage, 2},
      {"--redact -o takes one FILE", {"--redact", "-o", "c", "a", "b"}, "", {}, "",
       "vekfind: --redact with -o takes one FILE; --suffix takes many\n" + kUsage, 2},
      {"-j takes 1 to 1024", {"-q", "-j", "0"}, "", {}, "",
       "vekfind: -j takes a number of threads from 1 to 1024\n" + kUsage, 2},
      {"--suffix needs --redact", {"--suffix", ".r"}, "", {}, "",
       "vekfind: --suffix names redacted copies: it needs --redact\n" + kUsage, 2},
      {"--redact never writes over its input", {"--redact", "-o", "a", "a"}, "",
       {{"a", "001-01-0002"}}, "", "vekfind: a: --redact never writes over its input\n", 2},
      {"standard input has no name for --suffix", {"--redact", "--suffix", ".r"}, "x", {}, "",
       "vekfind: standard input has no name for --suffix: give -o FILE\n", 2},
  };
  for (const FindCase& c : cases) expect_finds(c);
}

TEST(Vekfind, RedactsIntoACopyWithEveryOtherByteAsItWas) {
  // A CR LF and a lone byte E9, which is not valid UTF-8, must come through unchanged. The numbers
  // are written with hyphens, with spaces and with nothing between.
  const std::string text = "SSN 001-01-0002\r\nphone 002-02-0003; \xE9 ss# 003 03 0004 and 004040005\n";
  struct RedactCase {
    std::vector<std::string> args;
    std::string copy;  // the name it goes to
    std::string want;
  };
  // The phone number stays in the first two copies, as the default choice drops scores below 0;
  // score=any hides it in the third. Plain --redact keeps the last four digits and =all hides them
  // too. Separators stay, so 003 03 0004 becomes *** ** 0004 and the length does not change.
  const RedactCase cases[] = {
      {{"--redact", "-o", "out", "in"}, "out",
       "SSN ***-**-0002\r\nphone 002-02-0003; \xE9 ss# *** ** 0004 and *****0005\n"},
      {{"--redact=all", "--suffix", ".redacted", "in"}, "in.redacted",
       "SSN ***-**-****\r\nphone 002-02-0003; \xE9 ss# *** ** **** and *********\n"},
      {{"--redact", "--only", "all,score=any", "-o", "out", "in"}, "out",
       "SSN ***-**-0002\r\nphone ***-**-0003; \xE9 ss# *** ** 0004 and *****0005\n"},
  };
  for (const RedactCase& c : cases) {
    ScratchDir dir;
    write_file("in", text);
    RunResult got = run_command(vekfind_command(c.args));
    EXPECT_EQ(got.status, 0);
    // With --redact no rows are written, not even the header.
    EXPECT_EQ(got.out, "");
    EXPECT_EQ(got.err, "");
    EXPECT_EQ(read_file_here(c.copy), c.want);
    EXPECT_EQ(read_file_here("in"), text);
  }
}

TEST(Vekfind, RedactsALongFileReadInManyBuffers) {
  // Finds on either side of every buffer's end: a line of 37 bytes, over 3 MiB.
  std::string line = "ssn 001-01-0002 and 002 02 0003 ok.\n";
  std::string text;
  // Two numbers in each of 90000 lines make the 180000 candidates expected below.
  for (int k = 0; k < 90000; ++k) text += line;
  std::string want;
  // Exactly as long as the line it stands for, so a byte lost or doubled where buffers meet would
  // shift all that follows.
  std::string hidden = "ssn ***-**-0002 and *** ** 0003 ok.\n";
  for (int k = 0; k < 90000; ++k) want += hidden;
  ScratchDir dir;
  write_file("in", text);
  RunResult got = run_command(vekfind_command({"--redact", "-s", "-o", "out", "in"}));
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(got.err, "vekfind: 180000 candidates, 180000 found; today: 0 malformed, 0 impossible, "
                     "0 itin, 0 misused, 180000 issued, 0 assignable, 0 unknown\n");
  // Compared inside EXPECT_TRUE because EXPECT_EQ would print both texts, over 3 MB each, on a
  // failure.
  EXPECT_TRUE(read_file_here("out") == want);
}

TEST(Vekfind, ReadsALineLongerThanItsBuffer) {
  // 4 MB without a line end, then a run of 2 MB of digits: no find inside it.
  std::string text;
  // These 300000 numbers and the one after the digits make 300001; the long run of sevens adds no
  // candidate.
  for (int k = 0; k < 300000; ++k) text += "x 001-01-0002 ";
  text += std::string(2 * 1024 * 1024, '7') + " 002-02-0003\n";
  ScratchDir dir;
  write_file("in", text);
  RunResult got = run_command(vekfind_command({"-q", "-s", "in"}));
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(got.err, "vekfind: 300001 candidates, 300001 found; today: 0 malformed, 0 impossible, "
                     "0 itin, 0 misused, 300001 issued, 0 assignable, 0 unknown\n");
  got = run_command(vekfind_command({"--no-header", "--only", "score=1", "in"}));
  EXPECT_EQ(got.out.substr(got.out.rfind("in\t")), "in\t1\t" + std::to_string(text.size() - 12) +
                                                      "\t002-02-0003\t002-02-0003\tissued\tvalid\t\t1\t\n");
}

TEST(Vekfind, CountsALargeFileInPartsAsWhole) {
  // 13 MB of CSV with a header, lines of uneven length: a part's start falls
  // inside numbers, words and lines, and the column names still count.
  std::string text = "id,note,ssn,phone\n";
  // Numbers stand in the note, ssn and phone columns, some with words beside them and some bare,
  // so a part that lost the column names could score them differently and change the counts.
  const char* const lines[] = {"7,SSN 001-01-0002 x,002020003,003030004\n",
                               "8,phone 004-04-0005,,\n", "9,ok,005 05 0006,x\n",
                               "10,order 006060007 and ssn 007.07.0008,,008080009\n"};
  for (int k = 0; text.size() < 13 * 1000 * 1000; ++k) text += lines[k % 4];
  ScratchDir dir;
  write_file("big.csv", text);
  write_file("none", std::string(9 * 1000 * 1000, 'x'));
  // One thread sets the answer that the runs in parts are held to.
  RunResult whole = run_command(vekfind_command({"-q", "-s", "-j", "1", "big.csv"}));
  EXPECT_EQ(whole.status, 0);
  // Makes sure a summary was written; otherwise two empty messages would compare as equal.
  EXPECT_NE(whole.err.find(" found;"), std::string::npos);
  for (const char* jobs : {"2", "3", "7"}) {
    RunResult parts = run_command(vekfind_command({"-q", "-s", "-j", jobs, "big.csv"}));
    EXPECT_EQ(parts.err, whole.err) << jobs;
    EXPECT_EQ(parts.status, 0) << jobs;
    EXPECT_EQ(run_command(vekfind_command({"-q", "-j", jobs, "big.csv"})).status, 0) << jobs;
    // No number is in this file, so the status must be 1 however many threads share it.
    EXPECT_EQ(run_command(vekfind_command({"-q", "-j", jobs, "none"})).status, 1) << jobs;
  }
}

TEST(Vekfind, LeavesNoCopyOfABinaryFile) {
  ScratchDir dir;
  write_file("in", std::string("001-01-0002\0", 12));
  RunResult got = run_command(vekfind_command({"--redact", "--suffix", ".r", "in"}));
  // A skipped binary file counts as nothing found, not as trouble.
  EXPECT_EQ(got.status, 1);
  EXPECT_EQ(read_file_here("in.r"), "<missing>");
}

}  // namespace
