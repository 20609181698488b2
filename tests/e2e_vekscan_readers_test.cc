// vekscan's readers, run as a user runs vekscan: the line ends of old
// spreadsheet exports, Excel's UTF-16 "Unicode text", and control
// characters, which reach no row and no message as they are; CSV's fields,
// quotes and header names, byte order marks, delimiters and encodings.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fixture_data.h"
#include "run_program.h"
#include "scratch_dir.h"
#include "vekscan_runs.h"

namespace {

// The pocketbook number's row.
std::string pocketbook(int line) {
  // The fourteen fields follow the order of the keys in the JSON lines case further down, from
  // line to issued_by. The four empty ones are place, years, issued_after and issued_by. A change
  // in the columns must be made here as well as in the rows taken from the shared helpers.
  return tsv({std::to_string(line), "078-05-1120", "078-05-1120", "not-valid", "pocketbook", "078",
              "05", "1120", "", "", "misused", "no", "", ""});
}

// text (ASCII) as UTF-16, little- or big-endian.
std::string utf16(const std::string& text, bool le = true) {
  std::string bytes;
  // The braces build a string of exactly two chars, so a zero byte is kept: '1' becomes 31 00, or
  // 00 31 when le is false. With parentheses the same arguments would mean c copies of a zero
  // byte. A byte above 0x7F would not be converted from UTF-8, so text has to stay ASCII.
  for (char c : text) bytes += le ? std::string{c, '\0'} : std::string{'\0', c};
  return bytes;
}
// utf16() adds no mark of its own. A case puts one of these in front where the input is to have
// one, which lets the cases with --encoding go without.
const std::string kLeMark = "\xFF\xFE";
const std::string kBeMark = "\xFE\xFF";

// Unlike a ScanCase, this holds standard input as one more entry of files, so a case can be
// written the same way whether its bytes come from a pipe or from a named FILE.
struct ReaderCase {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::pair<std::string, std::string>> files;  // "-" is standard input
  std::string out;
  std::string err;
  // In the cases here it is 0 when no row is other than valid, even if there are no rows; 1 when a
  // row is malformed or not valid; and 2 when the run gives up, as on a FILE it cannot open or a
  // column it cannot find.
  int status;
};

// As expect_scans, "-" in files standing for standard input.
void expect_reads(const ReaderCase& c) {
  // Input and files start empty and are filled from c.files below. A case without a "-" entry
  // therefore runs with empty standard input, and a second "-" entry would replace the first.
  ScanCase scan{c.name, c.args, "", {}, c.out, c.err, c.status};
  for (const auto& [name, content] : c.files) {
    if (name == "-") {
      scan.input = content;
    } else {
      scan.files.emplace_back(name, content);
    }
  }
  expect_scans(scan);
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
  // A mark alone chooses UTF-16 and its byte order; without one, --encoding has to, and plain
  // utf16 then means little-endian. The odd last byte is half a unit and becomes one U+FFFD on a
  // line of its own. Under latin1 the mark's bytes FF FE are two letters, C3 BF C3 BE in UTF-8.
  // That literal is split before 123 because a hex escape would otherwise take in the digits.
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
  // Digits inside an escape sequence count like others: the 2 in the UTF-16 line is its one digit,
  // hence too-few-digits. In the last case the kept fields come first, then the file column, then
  // the row. That column appears because there are two inputs; the empty standard input adds no
  // row.
  const ReaderCase cases[] = {
      {"TSV", {}, {{"-", hostile}},
       kHeader + malformed(1, "123-45-6789\\x1B]0;t\\x07\\x1B[2J\\x00\\xC2\\x9B\\x7F", "too-many-digits"),
       "", 1},
      {"CSV", {"-f", "csv", "--no-header"}, {{"-", hostile}},
       "1,123-45-6789" + fffd + "]0;t" + fffd + fffd + "[2J" + fffd + fffd + fffd +
           ",,malformed,too-many-digits,,,,,,malformed,no,,\r\n",
       "", 1},
      {"JSON lines", {"-f", "jsonl"}, {{"-", hostile}},
       "{\"line\":1,\"input\":\"123-45-6789\\u001b]0;t\\u0007\\u001b[2J\\u0000\\u009b\\u007f\","
       "\"number\":null,\"verdict\":\"malformed\",\"reasons\":[\"too-many-digits\"],"
       "\"area\":null,\"group\":null,\"serial\":null,\"place\":null,\"years\":null,"
       "\"today\":\"malformed\",\"possible\":false,\"issued_after\":null,\"issued_by\":null}\n",
       "", 1},
      {"Latin-1's C1 bytes", {"--encoding", "latin1", "--no-header"}, {{"-", "\x9b\x85 12\n"}},
       malformed(1, "\\xC2\\x9B\\xC2\\x85 12", "too-few-digits"), "", 1},
      {"a UTF-16 line", {"--no-header"}, {{"-", kLeMark + utf16("\x1b[2J\n")}},
       malformed(1, "\\x1B[2J", "too-few-digits"), "", 1},
      {"the kept fields and the file column", {"-c", "2", "--keep", "--no-header", "a\x1b", "-"},
       {{"a\x1b", "\x07x,123-45-6789\n"}, {"-", ""}},
       "\\x07x\t123-45-6789\ta\\x1B\t" + valid_123(1), "", 0},
  };
  // The size test picks out the last case, the one with a control character in a FILE's name: it
  // has six arguments, the others at most three. A new case with five or more would be skipped on
  // Windows too.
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
       {{"a", "ssn\n"}, {"b\x7f", "id,ssn\n"}}, "",
       "vekscan: b\\x7F: its header is not a's: --keep writes the fields under one header\n", 2},
  };
  // The case of two differing headers has no -q and still expects nothing on standard output, so
  // the second FILE's header must be compared before the first header is written. The unclosed
  // quote alone ends with 1 instead of 2, as the run still checks that record.
  for (const ReaderCase& c : messages) expect_reads(c);
}

TEST(VekscanReaders, CsvInput) {
  const ScanCase cases[] = {
      {"a column by number: the header is not checked either", {"-c", "2"},
       "name,ssn\r\n\"Doe, J\",\"123-45-6789\"\r\nX,\"123-45\n-6789\"\r\nY,\"1\"\"23-45-6789\"\r\n"
       "Z\r\n",
       {},
       kHeader + valid_123(2) + valid_123(3, "123-45\\n-6789") +
           valid_123(5, "1\"23-45-6789") + malformed(6, "", "blank"),
       "", 1},
      {"a column by name: the header is not checked", {"-c", "ssn"},
       "name,ssn,ssn\n\"A\",123-45-6789,x\n", {}, kHeader + valid_123(2), "", 0},
      {"a header after a byte order mark", {"-c", "ssn"}, "\xEF\xBB\xBFssn\n123-45-6789\n", {},
       kHeader + valid_123(2), "", 0},
      {"a quoted header name", {"-c", "S S N"}, "\"S S N\"\n123-45-6789\n", {},
       kHeader + valid_123(2), "", 0},
      {"a header without the column", {"-c", "ssn"}, "name,number\nA,123-45-6789\n", {},
       "", "vekscan: -: no column named ssn; the columns are: name, number\n", 2},
      {"an empty file has no header", {"-c", "ssn"}, "", {}, "",
       "vekscan: -: no column named ssn: the file has no header\n", 2},
      {"a quote never closed", {"-c", "2", "--no-header"}, "a,123-45-6789\nb,\"123-45-6789\n\nmore\n", {},
       valid_123(1) + malformed(2, "123-45-6789\\n\\nmore\\n", "unclosed-quote"),
       "vekscan: -:2: unclosed quote\n", 1},
      {"a field of 10 MB in quotes", {"-c", "1", "--no-header"},
       "\"123-45-6789" + std::string(10 * 1000 * 1000, ',') + "\"\n123-45-6789\n", {},
       valid_123(1, "123-45-6789" + std::string(245, ',') + "...") + valid_123(2),
       "", 0},
      {"a carriage return alone inside quotes is text, outside ends the record",
       {"-c", "2", "--no-header"}, "a,\"1\r2,3\"\nb,4\r5\n", {},
       malformed(1, "1\\r2,3", "too-few-digits") + malformed(2, "4", "too-few-digits") +
           malformed(3, "", "blank"),
       "", 1},
      {"a carriage return at the very end, as without -c", {"-c", "1", "--no-header"},
       "123-45-6789\r", {}, valid_123(1), "", 0},
      {"a carriage return at the very end, after a quote", {"-c", "1", "--no-header"},
       "\"123-45-6789\"\r", {}, valid_123(1), "", 0},
      {"CR LF inside quotes and out, and an empty line", {"-c", "1", "--no-header"},
       "\"123-45\r\n-6789\"\r\n\r\n123-45-6789", {},
       valid_123(1, "123-45\\r\\n-6789") + malformed(3, "", "blank") + valid_123(4), "", 1},
  };
  for (const ScanCase& c : cases) expect_scans(c);
}

TEST(VekscanReaders, CsvHeadersAndByteOrderMarks) {
  const std::string bom = "\xEF\xBB\xBF";
  const ScanCase cases[] = {
      {"--no-header: the first record is checked", {"-c", "2", "--no-header"},
       "name,ssn\nA,123-45-6789\n", {}, malformed(1, "ssn", "blank") + valid_123(2), "", 1},
      {"a header of one record only", {"-c", "1"}, "ssn\n", {}, kHeader, "", 0},
      {"a name ignoring case and spaces", {"-c", "SSN"}, "id, ssn \n1,123-45-6789\n", {},
       kHeader + valid_123(2), "", 0},
      {"an exact name before a loose one", {"-c", "ssn"}, "SSN,ssn\n1,123-45-6789\n", {},
       kHeader + valid_123(2), "", 0},
      {"two loose names: the first", {"-c", "ssn"}, "Ssn,SSN\n123-45-6789,1\n", {},
       kHeader + valid_123(2), "", 0},
      {"an unknown name lists the columns", {"-c", "SSN"}, "id,name,number\n", {}, "",
       "vekscan: -: no column named SSN; the columns are: id, name, number\n", 2},
      {"the names shown safely", {"-c", "x\x1b"}, "\"a\x1b[2J\",\xFF\n", {}, "",
       "vekscan: -: no column named x\\x1B; the columns are: a\\x1B[2J, \\xFF\n", 2},
      {"many names, shown cut", {"-c", "ssn"}, [] {
         // Each name is followed by a comma, so the header also ends in an empty 201st name, far
         // past the cut.
         std::string names;
         for (int k = 0; k < 200; ++k) names += "column" + std::to_string(k) + ",";
         return names + "\n";
       }(), {}, "", [] {
         std::string names = "vekscan: -: no column named ssn; the columns are: column0";
         // The names up to column50 with their separators come to 498 bytes; column51 would make
         // it 508. The list is cut between names, never inside one.
         for (int k = 1; k < 51; ++k) names += ", column" + std::to_string(k);
         return names + ", ...\n";
       }(), 2},
      {"a name in the first FILE only: nothing is written", {"-c", "ssn", "a", "b"}, "",
       {{"a", "id\n1\n"}, {"b", "ssn\n123-45-6789\n"}}, "",
       "vekscan: a: no column named ssn; the columns are: id\n", 2},
      {"a byte order mark in lines, and in a second FILE", {"a", "b"}, "",
       {{"a", bom + "123-45-6789\n"}, {"b", bom + "123-45-6789\n" + bom + "x\n"}},
       "file\t" + kHeader + "a\t" + valid_123(1) + "b\t" + valid_123(1) + "b\t" +
           malformed(2, "\xEF\xBB\xBFx", "blank"),
       "", 1},
      {"a byte order mark before a header read by number, in each FILE", {"-c", "1", "a", "b"},
       "", {{"a", bom + "123-45-6789\n123-45-6789\n"}, {"b", bom + "ssn\n123-45-6789\n"}},
       "file\t" + kHeader + "a\t" + valid_123(2) + "b\t" + valid_123(2), "", 0},
      {"a byte order mark with --no-header", {"-c", "1", "--no-header"},
       bom + "\"123-45-6789\"\n", {}, valid_123(1), "", 0},
      {"a byte order mark before a name, in a second FILE", {"-c", "SSN", "a", "b"}, "",
       {{"a", "ssn\n123-45-6789\n"}, {"b", bom + "ssn\n123-45-6789\n"}},
       "file\t" + kHeader + "a\t" + valid_123(2) + "b\t" + valid_123(2), "", 0},
  };
  for (const ScanCase& c : cases) expect_scans(c);
}

TEST(VekscanReaders, DelimitersAndEncodings) {
  // Rows are UTF-8 whatever the input's encoding, so the Latin-1 byte E9 is expected as these two
  // bytes.
  const std::string e9 = "\xC3\xA9";  // é
  // A UTF-8 byte order mark is dropped even under latin1, unlike the UTF-16 mark in ReadsUtf16: of
  // EF BB BF FF only the FF is left, shown as C3 BF. A delimiter inside quotes is text, and so is
  // a comma when another delimiter is set.
  const ScanCase cases[] = {
      {"; with a quoted field holding it", {"-c", "ssn", "--delimiter", ";"},
       "id;ssn\n1;\"123-45;6789\"\n2;\"12\"\"3-45-6789\";x\n", {},
       kHeader + valid_123(2, "123-45;6789") + valid_123(3, "12\"3-45-6789"), "", 0},
      {"; reads a comma as text", {"-c", "2", "--delimiter", ";"}, "id;ssn\n1,2;123,45,6789\n", {},
       kHeader + valid_123(2, "123,45,6789"), "", 0},
      {"tab, quoted across a line end", {"-c", "ssn", "--delimiter", "tab"},
       "name\tssn\n\"a\tb\"\t\"123-45\n6789\"\n", {}, kHeader + valid_123(2, "123-45\\n6789"),
       "", 0},
      {"a tab itself", {"-c", "2", "--delimiter", "\t"}, "id\tssn\n1\t123-45-6789\n", {},
       kHeader + valid_123(2), "", 0},
      {"|", {"-c", "ssn", "--delimiter", "|"}, "ssn|x\n\"1|23-45-6789\"|y\n", {},
       kHeader + valid_123(2, "1|23-45-6789"), "", 0},
      {"Latin-1 as UTF-8", {"-c", "2", "--encoding", "latin1"},
       "id,caf\xE9\n1,\xE9 123-45-6789\n", {}, kHeader + valid_123(2, e9 + " 123-45-6789"), "",
       0},
      {"Latin-1 lines", {"--encoding", "latin1"}, "\xEF\xBB\xBF\xFF" "123-45-6789\r\n\xE9\n", {},
       kHeader + valid_123(1, "\xC3\xBF" "123-45-6789") + malformed(2, e9, "blank"), "", 1},
      {"cp1252: the euro, and U+FFFD for 0x81", {"-c", "1", "--encoding", "cp1252"},
       "ssn\n\x80\x81 123-45-6789\n", {},
       kHeader + valid_123(2, "\xE2\x82\xAC\xEF\xBF\xBD 123-45-6789"), "", 0},
      {"cp1252 past 256 bytes of UTF-8, cut at a whole character",
       {"-c", "1", "--no-header", "--encoding", "cp1252"}, "123-45-6789" + std::string(100, '\x80'),
       {}, valid_123(1, "123-45-6789" + [] {
         std::string euros;
         // A euro takes three bytes in UTF-8. After the number's 11 bytes, 81 of them reach 254;
         // one more would end at 257, past the 256 shown, so the cut comes two bytes early.
         for (int k = 0; k < 81; ++k) euros += "\xE2\x82\xAC";
         return euros + "...";
       }()),
       "", 0},
  };
  for (const ScanCase& c : cases) expect_scans(c);
  // Windows hands a program its arguments in the ANSI code page, not UTF-8.
  if (!testing_windows_program()) {
    // The name is given in UTF-8 and the header holds the single byte E9, so they match only if
    // the header is converted before the column is looked up.
    expect_scans({"a Latin-1 header name as UTF-8", {"-c", "caf" + e9, "--encoding", "latin1"},
                  "id,caf\xE9\n1,\xE9 123-45-6789\n", {},
                  kHeader + valid_123(2, e9 + " 123-45-6789"), "", 0});
  }
}

}  // namespace
