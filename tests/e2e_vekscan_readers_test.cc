// vekscan's readers, run as a user runs vekscan: the line ends of old
// spreadsheet exports, Excel's UTF-16 "Unicode text", and control
// characters, which reach no row and no message as they are.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fixture_data.h"
#include "run_program.h"
#include "scratch_dir.h"

namespace {

const std::string kHeader =
    "line\tinput\tnumber\tverdict\treasons\tarea\tgroup\tserial\tplace\tyears\ttoday\t"
    "issued_after\tissued_by\n";

std::string tsv(const std::vector<std::string>& columns) {
  std::string row;
  for (std::size_t k = 0; k < columns.size(); ++k) row += (k > 0 ? "\t" : "") + columns[k];
  return row + "\n";
}

// Rows of the fixture's numbers.
std::string valid_123(int line, const std::string& input = "123-45-6789") {
  return tsv({std::to_string(line), input, "123-45-6789", "valid", "", "123", "45", "6789",
              "New York", "1998-2003", "unknown", "", ""});
}
std::string pocketbook(int line) {
  return tsv({std::to_string(line), "078-05-1120", "078-05-1120", "not-valid", "pocketbook", "078",
              "05", "1120", "", "", "misused", "", ""});
}
std::string malformed(int line, const std::string& input, const std::string& reason) {
  return tsv({std::to_string(line), input, "", "malformed", reason, "", "", "", "", "",
              "malformed", "", ""});
}

// text (ASCII) as UTF-16, little- or big-endian.
std::string utf16(const std::string& text, bool le = true) {
  std::string bytes;
  for (char c : text) bytes += le ? std::string{c, '\0'} : std::string{'\0', c};
  return bytes;
}
const std::string kLeMark = "\xFF\xFE";
const std::string kBeMark = "\xFE\xFF";

struct ReaderCase {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::pair<std::string, std::string>> files;  // "-" is standard input
  std::string out;
  std::string err;
  int status;
};

void expect_reads(const ReaderCase& c) {
  ScratchDir dir;
  write_fixture();
  write_file("standard-input", "");
  for (const auto& [name, content] : c.files) {
    write_file(name == "-" ? "standard-input" : name, content);
  }
  RunResult got = run_command(vekscan_command(c.args), nullptr, "standard-input");
  EXPECT_EQ(got.out, c.out) << c.name;
  EXPECT_EQ(got.err, testing_windows_vekscan() ? with_cr_lf(c.err) : c.err) << c.name;
  EXPECT_EQ(got.status, c.status) << c.name;
}

TEST(VekscanReaders, ACarriageReturnAloneEndsALine) {
  const std::string exported = "name,ssn\rann,123-45-6789\rbob,078-05-1120\r";
  const ReaderCase cases[] = {
      {"CSV by name", {"-c", "ssn"}, {{"-", exported}}, kHeader + valid_123(2) + pocketbook(3), "",
       1},
      {"CSV by number", {"-c", "2"}, {{"-", exported}}, kHeader + valid_123(2) + pocketbook(3), "",
       1},
      {"lines", {}, {{"-", "123-45-6789\r078-05-1120\r12\r"}},
       kHeader + valid_123(1) + pocketbook(2) + malformed(3, "12", "too-few-digits"), "", 1},
      {"CR, CR LF and LF mixed, and a CR inside quotes", {"-c", "1", "--no-header"},
       {{"-", "123-45-6789\r\"123-45\r6789\"\r\n078-05-1120\n\r123-45-6789"}},
       valid_123(1) + valid_123(2, "123-45\\r6789") + pocketbook(3) + malformed(4, "", "blank") +
           valid_123(5),
       "", 1},
      {"Latin-1 lines", {"--encoding", "latin1"}, {{"-", "123-45-6789\r\xE9\r"}},
       kHeader + valid_123(1) + malformed(2, "\xC3\xA9", "blank"), "", 1},
      {"a line of 100,000 bytes ended by a CR", {}, {{"-", std::string(100000, ' ') + "\r123-45-6789"}},
       kHeader + malformed(1, std::string(256, ' ') + "...", "blank") + valid_123(2), "", 1},
  };
  for (const ReaderCase& c : cases) expect_reads(c);
}

TEST(VekscanReaders, ReadsUtf16) {
  // Excel's "Unicode text": UTF-16 LE after its mark, tabs between fields.
  const std::string unicode_text = kLeMark + utf16("name\tssn\r\nann\t123-45-6789\r\nbob\t078-05-1120\r\n");
  const std::string long_line = std::string(70000, 'x') + "\n123-45-6789\n";
  const ReaderCase cases[] = {
      {"Excel's Unicode text", {"-c", "ssn", "--delimiter", "tab"}, {{"-", unicode_text}},
       kHeader + valid_123(2) + pocketbook(3), "", 1},
      {"from a FILE, with --keep", {"-c", "ssn", "--delimiter", "tab", "--keep", "u.txt"},
       {{"u.txt", unicode_text}},
       "name\tssn\t" + kHeader + "ann\t123-45-6789\t" + valid_123(2) + "bob\t078-05-1120\t" +
           pocketbook(3),
       "", 1},
      {"lines, big-endian", {}, {{"-", kBeMark + utf16("123-45-6789\n078-05-1120", false)}},
       kHeader + valid_123(1) + pocketbook(2), "", 1},
      {"--encoding utf16: LE without a mark", {"--encoding", "utf16"},
       {{"-", utf16("123-45-6789\n")}}, kHeader + valid_123(1), "", 0},
      {"--encoding utf-16be without a mark", {"--encoding", "utf-16be"},
       {{"-", utf16("123-45-6789\n", false)}}, kHeader + valid_123(1), "", 0},
      {"--encoding utf16le: the mark skipped", {"--encoding", "utf16le", "-c", "1"},
       {{"-", kLeMark + utf16("ssn\n123-45-6789\n")}}, kHeader + valid_123(2), "", 0},
      {"a line longer than a block", {}, {{"-", kLeMark + utf16(long_line)}},
       kHeader + malformed(1, std::string(256, 'x') + "...", "blank") + valid_123(2), "", 1},
      {"an odd last byte", {}, {{"-", kLeMark + utf16("123-45-6789\n") + "1"}},
       kHeader + valid_123(1) + malformed(2, "\xEF\xBF\xBD", "blank"), "", 1},
      {"--encoding latin1 reads the mark as text", {"--encoding", "latin1"},
       {{"-", kLeMark + "123-45-6789\n"}}, kHeader + valid_123(1, "\xC3\xBF\xC3\xBE" "123-45-6789"),
       "", 0},
  };
  for (const ReaderCase& c : cases) expect_reads(c);
}

TEST(VekscanReaders, NoControlCharacterInRowsOrMessages) {
  // A terminal would set its title, ring, clear the screen, and take 0x9B
  // as the start of a command. (Its 0 and 2 make eleven digits.)
  const std::string hostile = "123-45-6789\x1b]0;t\x07\x1b[2J" + std::string(1, '\0') + "\xc2\x9b\x7f\n";
  const std::string fffd = "\xEF\xBF\xBD";
  const ReaderCase cases[] = {
      {"TSV", {}, {{"-", hostile}},
       kHeader + malformed(1, "123-45-6789\\x1B]0;t\\x07\\x1B[2J\\x00\\xC2\\x9B\\x7F", "too-many-digits"),
       "", 1},
      {"CSV", {"-f", "csv", "--no-header"}, {{"-", hostile}},
       "1,123-45-6789" + fffd + "]0;t" + fffd + fffd + "[2J" + fffd + fffd + fffd +
           ",,malformed,too-many-digits,,,,,,malformed,,\r\n",
       "", 1},
      {"JSON lines", {"-f", "jsonl"}, {{"-", hostile}},
       "{\"line\":1,\"input\":\"123-45-6789\\u001b]0;t\\u0007\\u001b[2J\\u0000\\u009b\\u007f\","
       "\"number\":null,\"verdict\":\"malformed\",\"reasons\":[\"too-many-digits\"],"
       "\"area\":null,\"group\":null,\"serial\":null,\"place\":null,\"years\":null,"
       "\"today\":\"malformed\",\"issued_after\":null,\"issued_by\":null}\n",
       "", 1},
      {"Latin-1's C1 bytes", {"--encoding", "latin1", "--no-header"}, {{"-", "\x9b\x85 12\n"}},
       malformed(1, "\\xC2\\x9B\\xC2\\x85 12", "too-few-digits"), "", 1},
      {"a UTF-16 line", {"--no-header"}, {{"-", kLeMark + utf16("\x1b[2J\n")}},
       malformed(1, "\\x1B[2J", "too-few-digits"), "", 1},
      {"the kept fields and the file column", {"-c", "2", "--keep", "--no-header", "a\x1b", "-"},
       {{"a\x1b", "\x07x,123-45-6789\n"}, {"-", ""}},
       "\\x07x\t123-45-6789\ta\\x1B\t" + valid_123(1), "", 0},
  };
  for (const ReaderCase& c : cases) {
    // Windows allows no control character in a file name.
    if (testing_windows_vekscan() && c.args.size() > 4) continue;
    expect_reads(c);
  }
  if (testing_windows_vekscan()) return;
  // A FILE's name in every message, as a header's names are shown.
  const ReaderCase messages[] = {
      {"a FILE that cannot be opened", {"-q", "x\x1b[2J"}, {}, "",
       "vekscan: x\\x1B[2J: No such file or directory\n", 2},
      {"an unclosed quote", {"-q", "-c", "1", "--no-header", "\x1b]0;t\x07"},
       {{"\x1b]0;t\x07", "\"1\n"}}, "", "vekscan: \\x1B]0;t\\x07:1: unclosed quote\n", 1},
      {"a missing column", {"-q", "-c", "ssn", "\xc2\x9b"}, {{"\xc2\x9b", "id\n"}}, "",
       "vekscan: \\xC2\\x9B: no column named ssn; the columns are: id\n", 2},
      {"another header", {"-c", "ssn", "--keep", "a", "b\x7f"},
       {{"a", "ssn\n"}, {"b\x7f", "id,ssn\n"}}, "ssn\tfile\t" + kHeader,
       "vekscan: b\\x7F: its header is not a's: --keep writes the fields under one header\n", 2},
  };
  for (const ReaderCase& c : messages) expect_reads(c);
}

}  // namespace
