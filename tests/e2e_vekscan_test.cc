// vekscan, run as a user runs it, in a scratch directory holding the test
// fixture: standard output, standard error and the exit status compared
// byte for byte, for each format, the CSV rules and hostile input.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <functional>
#include <filesystem>
#include <thread>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "e2e_fixture.h"
#include "run_program.h"
#include "scratch_dir.h"

namespace {

const std::string kHeader =
    "line\tinput\tnumber\tverdict\treasons\tarea\tgroup\tserial\tplace\tyears\ttoday\t"
    "issued_after\tissued_by\n";
const std::string kCsvHeader =
    "line,input,number,verdict,reasons,area,group,serial,place,years,today,issued_after,issued_by\r\n";
const std::string kUsageText =
    "usage: vekscan [-d DIR] [-c COLUMN [--born COLUMN] [--delimiter CHAR] [--keep]]\n"
    "               [-f tsv|csv|jsonl] [-j N] [-q] [-s] [-o FILE] [--only LIST]\n"
    "               [--mask] [--encoding NAME] [--no-header] [FILE...]\n";

std::string tsv(std::vector<std::string> columns) {
  std::string row;
  for (std::size_t k = 0; k < columns.size(); ++k) row += (k > 0 ? "\t" : "") + columns[k];
  return row + "\n";
}

// The rows of the fixture's numbers, by line. The fixture has no dating
// file: what a possible number is today is unknown.
std::string valid_123(int line, const std::string& input = "123-45-6789") {
  return tsv({std::to_string(line), input, "123-45-6789", "valid", "", "123", "45", "6789",
              "New York", "1998-2003", "unknown", "", ""});
}
// A malformed record's row, and why: blank, too-few-digits, too-many-digits
// or unclosed-quote.
std::string malformed(int line, const std::string& input, const std::string& reason) {
  return tsv({std::to_string(line), input, "", "malformed", reason, "", "", "", "", "",
              "malformed", "", ""});
}
// The same in the other formats, input as the format writes it.
std::string csv_malformed(int line, const std::string& input, const std::string& reason) {
  return std::to_string(line) + "," + input + ",,malformed," + reason + ",,,,,,malformed,,\r\n";
}
std::string json_malformed(int line, const std::string& input, const std::string& reason) {
  return "{\"line\":" + std::to_string(line) + ",\"input\":\"" + input +
         "\",\"number\":null,\"verdict\":\"malformed\",\"reasons\":[\"" + reason +
         "\"],\"area\":null,\"group\":null,\"serial\":null,\"place\":null,\"years\":null,"
         "\"today\":\"malformed\",\"issued_after\":null,\"issued_by\":null}\n";
}

struct ScanCase {
  const char* name;
  std::vector<std::string> args;
  std::string input;  // standard input
  std::vector<std::pair<std::string, std::string>> files;
  std::string out;
  std::string err;
  int status;
};

std::string read_file_here(const std::string& name) {
  std::FILE* file = std::fopen(name.c_str(), "rb");
  std::string bytes;
  if (file == nullptr) return "<missing>";
  char chunk[4096];
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.append(chunk, got);
  std::fclose(file);
  return bytes;
}

// Messages go to standard error in the console's text mode; rows are bytes.
std::string error_text(const std::string& text) {
  return testing_windows_vekscan() ? with_cr_lf(text) : text;
}

void expect_scans(const ScanCase& c) {
  ScratchDir dir;
  write_fixture();
  write_file("standard-input", c.input);
  for (const auto& [name, content] : c.files) {
    std::filesystem::path parent = std::filesystem::path(name).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent);
    write_file(name, content);
  }
  RunResult got = run_command(vekscan_command(c.args), nullptr, "standard-input");
  EXPECT_EQ(got.out, c.out) << c.name;
  EXPECT_EQ(got.err, error_text(c.err)) << c.name;
  EXPECT_EQ(got.status, c.status) << c.name;
}

// A record of exactly length bytes.
std::string kept(std::size_t length) { return "123-45-6789" + std::string(length - 11, 'x'); }

TEST(Vekscan, Tsv) {
  // Windows opens no directory as a file.
  const std::string directory = testing_windows_vekscan() ? "Permission denied" : "Is a directory";
  const std::string long_text = "123-45-6789" + std::string(300, 'x');
  // More lines than a block holds, up to the end of the input.
  std::string empty_rows = kHeader;
  for (int k = 1; k <= 100000; ++k) empty_rows += malformed(k, "", "blank");
  const std::string huge_line = "123-45-6789" + std::string(10 * 1000 * 1000, 'y');
  const ScanCase cases[] = {
      {"one of each verdict and reason", {},
       "123-45-6789\n123-47-6789\n000-00-0000\n078-05-1120\n987-65-4320\n12345\n\n"
       "135 99 9999\n200-01-0001\n001-99-0001\n",
       {},
       kHeader + valid_123(1) +
           tsv({"2", "123-47-6789", "123-47-6789", "not-valid", "not-issued", "123", "47", "6789", "", "",
                "unknown", "", ""}) +
           tsv({"3", "000-00-0000", "000-00-0000", "not-valid", "area,group,serial", "000", "00", "0000", "",
                "", "impossible", "", ""}) +
           tsv({"4", "078-05-1120", "078-05-1120", "not-valid", "pocketbook", "078", "05", "1120", "", "",
                "misused", "", ""}) +
           tsv({"5", "987-65-4320", "987-65-4320", "not-valid", "area,pocketbook", "987", "65", "4320", "",
                "", "itin", "", ""}) +
           malformed(6, "12345", "too-few-digits") + malformed(7, "", "blank") +
           tsv({"8", "135 99 9999", "135-99-9999", "valid", "", "135", "99", "9999", "New Jersey", "1970",
                "unknown", "", ""}) +
           tsv({"9", "200-01-0001", "200-01-0001", "valid", "", "200", "01", "0001", "", "1960-1961", "unknown",
                "", ""}) +
           tsv({"10", "001-99-0001", "001-99-0001", "valid", "", "001", "99", "0001", "New Hampshire", "",
                "unknown", "", ""}),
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
       kept(255) + "\n" + kept(256) + "\n" + kept(257) + "\n" + kept(256) + "\r\n" +
           kept(257) + "\r\n",
       {},
       kHeader + valid_123(1, kept(255)) + valid_123(2, kept(256)) +
           valid_123(3, kept(256) + "...") + valid_123(4, kept(256)) +
           valid_123(5, kept(256) + "..."),
       "", 0},
      {"CSV fields of 255, 256 and 257 bytes", {"-c", "1", "--no-header"},
       kept(255) + "\n" + kept(256) + ",x\n\"" + kept(257) + "\"\r\n", {},
       valid_123(1, kept(255)) + valid_123(2, kept(256)) +
           valid_123(3, kept(256) + "..."),
       "", 0},
  };
  for (const ScanCase& c : cases) expect_scans(c);
}

TEST(Vekscan, CsvAndJsonLines) {
  const std::string quoted_name = testing_windows_vekscan() ? "a b" : "a\"b";
  const std::string quoted_name_in_json = testing_windows_vekscan() ? "a b" : "a\\\"b";
  const ScanCase cases[] = {
      {"CSV: quoted when a comma, quote or line end is inside", {"-f", "csv"},
       "12,3\"45 6789\n000-00-0000\n", {},
       kCsvHeader +
           "1,\"12,3\"\"45 6789\",123-45-6789,valid,,123,45,6789,New York,1998-2003,unknown,,\r\n" +
           "2,000-00-0000,000-00-0000,not-valid,\"area,group,serial\",000,00,0000,,,impossible,,\r\n",
       "", 1},
      {"CSV: malformed", {"-f", "csv", "--no-header"}, "x\n", {},
       "1,x,,malformed,blank,,,,,,malformed,,\r\n", "", 1},
      {"JSON lines", {"-f", "jsonl"}, "123-45-6789\n12345\n987-65-4320\n", {},
       "{\"line\":1,\"input\":\"123-45-6789\",\"number\":\"123-45-6789\",\"verdict\":\"valid\","
       "\"reasons\":[],\"area\":\"123\",\"group\":\"45\",\"serial\":\"6789\",\"place\":\"New York\","
       "\"years\":\"1998-2003\",\"today\":\"unknown\",\"issued_after\":null,\"issued_by\":null}\n" +
       json_malformed(2, "12345", "too-few-digits") +
       "{\"line\":3,\"input\":\"987-65-4320\",\"number\":\"987-65-4320\",\"verdict\":\"not-valid\","
       "\"reasons\":[\"area\",\"pocketbook\"],\"area\":\"987\",\"group\":\"65\","
       "\"serial\":\"4320\",\"place\":null,\"years\":null,\"today\":\"itin\","
       "\"issued_after\":null,\"issued_by\":null}\n",
       "", 1},
      {"JSON lines: bytes that are not UTF-8, control characters, quotes", {"-f", "jsonl"},
       "\xff\xc0\x80\xed\xa0\x80\"\\\x01\xe2\x82\xac 123-45-6789\t\n", {},
       "{\"line\":1,\"input\":\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
       "\xEF\xBF\xBD\\\"\\\\\\u0001\xe2\x82\xac 123-45-6789\\t\",\"number\":\"123-45-6789\","
       "\"verdict\":\"valid\","
       "\"reasons\":[],\"area\":\"123\",\"group\":\"45\",\"serial\":\"6789\","
       "\"place\":\"New York\",\"years\":\"1998-2003\",\"today\":\"unknown\","
       "\"issued_after\":null,\"issued_by\":null}\n",
       "", 0},
      {"JSON lines: control bytes 0x10 to 0x1F, and DEL", {"-f", "jsonl"},
       "\x10\x1a\x1f\x7f\n", {}, json_malformed(1, "\\u0010\\u001a\\u001f\\u007f", "blank"), "", 1},
      {"JSON lines: a UTF-8 character cut by a line end", {"-f", "jsonl", "-c", "1", "--no-header"},
       "\xe2\x82\n\xac\n", {},
       json_malformed(1, "\xEF\xBF\xBD\xEF\xBF\xBD", "blank") + json_malformed(2, "\xEF\xBF\xBD", "blank"), "", 1},
      {"CSV: quoted for a comma alone, or a carriage return alone", {"-f", "csv", "--no-header",
       "-c", "1"}, "\"1,2\"\n\"1\r2\"\n1\"2\n", {},
       csv_malformed(1, "\"1,2\"", "too-few-digits") + csv_malformed(2, "\"1\r2\"", "too-few-digits") + csv_malformed(3, "\"1\"\"2\"", "too-few-digits"),
       "", 1},
      // Windows allows no quote in a file name.
      {"JSON lines: the file name", {"-f", "jsonl", quoted_name, "-"}, "",
       {{quoted_name, "12345\n"}},
       "{\"file\":\"" + quoted_name_in_json + "\",\"line\":1,\"input\":\"12345\",\"number\":null,"
       "\"verdict\":\"malformed\",\"reasons\":[\"too-few-digits\"],\"area\":null,\"group\":null,\"serial\":null,\"place\":null,"
       "\"years\":null,\"today\":\"malformed\",\"issued_after\":null,\"issued_by\":null}\n",
       "", 1},
  };
  for (const ScanCase& c : cases) expect_scans(c);
}

TEST(Vekscan, CsvInput) {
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
       kHeader, "vekscan: -: no column named ssn; the columns are: name, number\n", 2},
      {"an empty file has no header", {"-c", "ssn"}, "", {}, kHeader,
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

TEST(Vekscan, CsvHeadersAndByteOrderMarks) {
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
      {"an unknown name lists the columns", {"-c", "SSN"}, "id,name,number\n", {}, kHeader,
       "vekscan: -: no column named SSN; the columns are: id, name, number\n", 2},
      {"the names shown safely", {"-c", "x\x1b"}, "\"a\x1b[2J\",\xFF\n", {}, kHeader,
       "vekscan: -: no column named x\\x1B; the columns are: a\\x1B[2J, \\xFF\n", 2},
      {"many names, shown cut", {"-c", "ssn"}, [] {
         std::string names;
         for (int k = 0; k < 200; ++k) names += "column" + std::to_string(k) + ",";
         return names + "\n";
       }(), {}, kHeader, [] {
         std::string names = "vekscan: -: no column named ssn; the columns are: column0";
         for (int k = 1; k < 51; ++k) names += ", column" + std::to_string(k);
         return names + ", ...\n";
       }(), 2},
      {"a name in the second FILE only", {"-c", "ssn", "a", "b"}, "",
       {{"a", "id\n1\n"}, {"b", "ssn\n123-45-6789\n"}}, "file\t" + kHeader + "b\t" + valid_123(2),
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

TEST(Vekscan, DelimitersAndEncodings) {
  const std::string e9 = "\xC3\xA9";  // é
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
         for (int k = 0; k < 81; ++k) euros += "\xE2\x82\xAC";
         return euros + "...";
       }()),
       "", 0},
  };
  for (const ScanCase& c : cases) expect_scans(c);
  // Windows hands a program its arguments in the ANSI code page, not UTF-8.
  if (!testing_windows_program()) {
    expect_scans({"a Latin-1 header name as UTF-8", {"-c", "caf" + e9, "--encoding", "latin1"},
                  "id,caf\xE9\n1,\xE9 123-45-6789\n", {},
                  kHeader + valid_123(2, e9 + " 123-45-6789"), "", 0});
  }
}

// A row of the dated fixture: its answer's columns, then today and the dates.
std::string dated(std::vector<std::string> columns, std::vector<std::string> dating) {
  columns.insert(columns.end(), dating.begin(), dating.end());
  return tsv(columns);
}

const std::string kBornHeader = "line\tinput\tnumber\tverdict\treasons\tarea\tgroup\tserial\t"
                                "place\tyears\ttoday\tissued_after\tissued_by\tbefore_birth\n";

TEST(Vekscan, TodayAndBirthDates) {
  ScratchDir dir;
  write_dated_fixture();
  // 123-43's whole group had been issued by 2010-02-01.
  write_file("people.csv",
             "ssn,born\n"
             "123-43-0001,2010-02-02\n"
             "123-43-0001,2010-02-01\n"
             "123-43-0001,2010-01-31\n"
             "123-43-0001,02/02/2010\n"
             "123-43-0001,2/2/2010\n"
             "123-43-0001,20100202\n"
             "123-43-0001, 2011 \n"
             "123-43-0001,2010\n"
             "123-43-0001,2010-02-30\n"
             "123-43-0001,yesterday\n"
             "123-43-0001,\n"
             "123-45-6789,2020-01-01\n"
             "123-47-6789,2020-01-01\n"
             "900-70-1234,2020-01-01\n"
             "123-43-0001,1/2/20001\n"
             "123-43-0001,2000-01x05\n");
  RunResult got = run_command(vekscan_command({"-c", "ssn", "--born", "born", "-s", "people.csv"}));
  const std::vector<std::string> issued_43 = {"valid",  "",           "123",       "43",
                                              "0001",   "New York",   "1998-2003", "issued",
                                              "2010-01-04", "2010-02-01"};
  auto row_43 = [&](int line, const std::string& before) {
    std::vector<std::string> columns = {std::to_string(line), "123-43-0001", "123-43-0001"};
    columns.insert(columns.end(), issued_43.begin(), issued_43.end());
    columns.push_back(before);
    return tsv(columns);
  };
  EXPECT_EQ(got.out,
            kBornHeader + row_43(2, "yes") + row_43(3, "no") + row_43(4, "no") +
                row_43(5, "yes") + row_43(6, "yes") + row_43(7, "yes") + row_43(8, "yes") +
                row_43(9, "no") + row_43(10, "") + row_43(11, "") + row_43(12, "") +
                dated({"13", "123-45-6789", "123-45-6789", "valid", "", "123", "45", "6789", "New York",
                       "1998-2003"},
                      {"issued", "2010-01-04", "", "no"}) +
                dated({"14", "123-47-6789", "123-47-6789", "not-valid", "not-issued", "123", "47", "6789", "",
                       ""},
                      {"assignable", "", "", ""}) +
                dated({"15", "900-70-1234", "900-70-1234", "not-valid", "area", "900", "70", "1234", "", ""},
                      {"itin", "", "", ""}) +
                row_43(16, "") + row_43(17, ""));
  std::string err = std::regex_replace(got.err, std::regex("; [0-9]+ records a second"),
                                       "; N records a second");
  EXPECT_EQ(err, error_text("vekscan: 16 records: 14 valid, 2 not-valid, 0 malformed\n"
                            "vekscan: reasons: 1 area, 0 group, 0 serial, 1 not-issued, "
                            "0 pocketbook, 0 blank, 0 too-few-digits, 0 too-many-digits, "
                            "0 unclosed-quote\n"
                            "vekscan: today: 0 malformed, 0 impossible, 1 itin, 0 misused, "
                            "14 issued, 1 assignable, 0 unknown\n"
                            "vekscan: before birth: 5 yes, 4 no; 4 birth dates unreadable\n"
                            "vekscan: data of 20100301; N records a second\n"));
  EXPECT_EQ(got.status, 1);

  // By number, in CSV and in JSON lines.
  got = run_command(vekscan_command({"-c", "1", "--born", "2", "-f", "csv", "--no-header",
                                     "people.csv"}));
  EXPECT_EQ(got.out.substr(0, got.out.find("\r\n", got.out.find("\r\n") + 2) + 2),
            "1,ssn,,malformed,blank,,,,,,malformed,,,\r\n"
            "2,123-43-0001,123-43-0001,valid,,123,43,0001,New York,1998-2003,issued,2010-01-04,"
            "2010-02-01,yes\r\n");
  write_file("two.csv", "ssn,born\n123-43-0001,2010-02-02\n728-01-0001,x\n");
  got = run_command(vekscan_command({"-c", "ssn", "--born=born", "-f", "jsonl", "two.csv"}));
  EXPECT_EQ(got.out,
            "{\"line\":2,\"input\":\"123-43-0001\",\"number\":\"123-43-0001\",\"verdict\":\"valid\","
            "\"reasons\":[],"
            "\"area\":\"123\",\"group\":\"43\",\"serial\":\"0001\",\"place\":\"New York\","
            "\"years\":\"1998-2003\",\"today\":\"issued\",\"issued_after\":\"2010-01-04\","
            "\"issued_by\":\"2010-02-01\",\"before_birth\":\"yes\"}\n"
            "{\"line\":3,\"input\":\"728-01-0001\",\"number\":\"728-01-0001\",\"verdict\":\"valid\","
            "\"reasons\":[],"
            "\"area\":\"728\",\"group\":\"01\",\"serial\":\"0001\","
            "\"place\":\"the Railroad Retirement Board\",\"years\":\"1937-1963\",\"today\":\"issued\","
            "\"issued_after\":null,\"issued_by\":\"2010-03-01\",\"before_birth\":null}\n");
  EXPECT_EQ(got.status, 0);
}

TEST(Vekscan, BirthDateColumnErrors) {
  const ScanCase cases[] = {
      {"--born without -c", {"--born", "born"}, "", {}, "",
       "vekscan: --born reads CSV input: it needs -c\n" + kUsageText, 2},
      {"--born without its value", {"-c", "ssn", "--born"}, "", {}, "",
       "vekscan: --born lacks its value\n" + kUsageText, 2},
      {"--born 0", {"-c", "ssn", "--born", "0"}, "", {}, "",
       "vekscan: --born takes a field number from 1, or a header name\n" + kUsageText, 2},
      {"a header without the birth-date column", {"-c", "ssn", "--born", "dob"},
       "ssn,born\n123-45-6789,1990\n", {}, kBornHeader,
       "vekscan: -: no column named dob; the columns are: ssn, born\n", 2},
      {"a birth date longer than any date", {"-c", "1", "--born", "2", "--no-header"},
       "123-45-6789," + std::string(40, '1') + "\n", {},
       dated({"1", "123-45-6789", "123-45-6789", "valid", "", "123", "45", "6789", "New York", "1998-2003"},
             {"unknown", "", "", ""}),
       "", 0},
  };
  for (const ScanCase& c : cases) expect_scans(c);
}

TEST(Vekscan, CommandLineAndData) {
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

TEST(Vekscan, NumberColumnAndMalformedReasons) {
  const std::string fffd = "\xEF\xBF\xBD";
  const ScanCase cases[] = {
      {"the number as ddd-dd-dddd, however it is spelt", {"--no-header"},
       "123 45 6789\n123456789\nSSN: 078-05-1120\n", {},
       valid_123(1, "123 45 6789") + valid_123(2, "123456789") +
           tsv({"3", "SSN: 078-05-1120", "078-05-1120", "not-valid", "pocketbook", "078", "05",
                "1120", "", "", "misused", "", ""}),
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
       "", 1},
      {"CSV too, quoted as before", {"-f", "csv", "--no-header"},
       "\xff" "123-45-6789\n\xe9,\xe9\n", {},
       "1," + fffd + "123-45-6789,123-45-6789,valid,,123,45,6789,New York,1998-2003,unknown,,\r\n" +
           csv_malformed(2, "\"" + fffd + "," + fffd + "\"", "blank"),
       "", 1},
  };
  for (const ScanCase& c : cases) expect_scans(c);
}

// Options anywhere before "--", in any of their spellings.
TEST(Vekscan, OptionsAnywhere) {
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

// No field of rows shows five of any of the numbers' digits in a row.
void expect_no_five_digits(const std::string& rows, const std::vector<std::string>& numbers,
                           const std::string& what) {
  std::string field;
  std::vector<std::string> fields;
  for (char c : rows) {
    if (c == '\t' || c == ',' || c == ':' || c == '\n') fields.push_back(std::move(field)), field.clear();
    if (c >= '0' && c <= '9') field += c;
  }
  for (const std::string& n : numbers) {
    std::string digits;
    for (char c : n) {
      if (c >= '0' && c <= '9') digits += c;
    }
    for (std::size_t k = 0; k + 5 <= digits.size(); ++k) {
      for (const std::string& f : fields) {
        EXPECT_EQ(f.find(digits.substr(k, 5)), std::string::npos) << what << ": " << n;
      }
    }
  }
}

TEST(Vekscan, MaskInEveryFormat) {
  const std::string input = "123-45-6789\n078 05 1120\n12345\nDoe, J\n1234567890123\n";
  const ScanCase cases[] = {
      {"TSV", {"--mask"}, input, {},
       kHeader +
           tsv({"1", "***-**-6789", "***-**-6789", "valid", "", "", "", "", "", "", "unknown",
                "", ""}) +
           tsv({"2", "***-**-1120", "***-**-1120", "not-valid", "pocketbook", "", "", "", "", "",
                "misused", "", ""}) +
           malformed(3, "***-**-2345", "too-few-digits") + malformed(4, "***-**-", "blank") +
           malformed(5, "***-**-0123", "too-many-digits"),
       "", 1},
      {"CSV, with the birth date's test", {"--mask", "-f", "csv", "-c", "1", "--born", "2",
       "--no-header"}, "123-45-6789,1990\n\"123-45\n6789\"\n", {},
       "1,***-**-6789,***-**-6789,valid,,,,,,,unknown,,,\r\n"
       "2,***-**-6789,***-**-6789,valid,,,,,,,unknown,,,\r\n",
       "", 0},
      {"JSON lines", {"-f", "jsonl", "--mask"}, "078-05-1120\nx12\n", {},
       "{\"line\":1,\"input\":\"***-**-1120\",\"number\":\"***-**-1120\",\"verdict\":\"not-valid\","
       "\"reasons\":[\"pocketbook\"],\"area\":null,\"group\":null,\"serial\":null,\"place\":null,"
       "\"years\":null,\"today\":\"misused\",\"issued_after\":null,\"issued_by\":null}\n" +
           json_malformed(2, "***-**-12", "too-few-digits"),
       "", 1},
  };
  for (const ScanCase& c : cases) expect_scans(c);

  // The place, years and dates name the area and group back: none is
  // shown, in any format; today and before_birth are.
  {
    ScratchDir dated;
    write_dated_fixture();
    write_file("people.csv", "ssn,born\n123-43-0001,2010-02-02\n");
    const std::pair<const char*, std::string> formats[] = {
        {"tsv", "line\tinput\tnumber\tverdict\treasons\tarea\tgroup\tserial\tplace\tyears\t"
                "today\tissued_after\tissued_by\tbefore_birth\n"
                "2\t***-**-0001\t***-**-0001\tvalid\t\t\t\t\t\t\tissued\t\t\tyes\n"},
        {"csv", "line,input,number,verdict,reasons,area,group,serial,place,years,today,"
                "issued_after,issued_by,before_birth\r\n"
                "2,***-**-0001,***-**-0001,valid,,,,,,,issued,,,yes\r\n"},
        {"jsonl", "{\"line\":2,\"input\":\"***-**-0001\",\"number\":\"***-**-0001\","
                  "\"verdict\":\"valid\",\"reasons\":[],\"area\":null,\"group\":null,"
                  "\"serial\":null,\"place\":null,\"years\":null,\"today\":\"issued\","
                  "\"issued_after\":null,\"issued_by\":null,\"before_birth\":\"yes\"}\n"}};
    for (const auto& [format, rows] : formats) {
      RunResult got = run_command(
          vekscan_command({"--mask", "-c", "ssn", "--born", "born", "-f", format, "people.csv"}));
      EXPECT_EQ(got.out, rows) << format;
      EXPECT_EQ(got.status, 0) << format;
    }
  }

  // Whatever the spelling and format, no field shows five of a number's
  // digits in a row.
  ScratchDir dir;
  write_fixture();
  const std::vector<std::string> numbers = {"123-45-6789", "123456789", "987 65 4320", "(123) 45-6789",
                                 "123-45-6789 ext 12", "12345678", "123-45-67890"};
  std::string text;
  for (const std::string& n : numbers) text += n + "\n";
  write_file("numbers", text);
  for (const char* format : {"tsv", "csv", "jsonl"}) {
    RunResult got = run_command(vekscan_command({"--mask", "-f", format, "numbers"}));
    expect_no_five_digits(got.out, numbers, format);
  }
}

// --keep: each row starts with the record's own fields, as many as the first
// FILE's header has, then vekscan's columns; the header names both.
TEST(Vekscan, KeepTheRecordsFields) {
  // Quoted fields holding the delimiter, quotes, a tab and a line feed; a
  // record with fewer fields than the header, one with more.
  const std::string people =
      "id,name,ssn\n1,\"Doe, J\",123-45-6789\n2,\"Say \"\"hi\"\"\tand\nbye\",x\n3\n4,a,123-45-6789,extra\n";
  const std::string csv_valid = "123-45-6789,123-45-6789,valid,,123,45,6789,New York,1998-2003,unknown,,\r\n";
  const std::vector<std::pair<std::string, std::string>> files = {
      {"a.csv", "id,ssn\n1,123-45-6789\n"}, {"b.csv", "id,ssn\n2,x\n"},
      {"other.csv", "ssn,id\n123-45-6789,3\n"}, {"empty.csv", ""}, {"wider.csv", "id,ssn,\n4,x\n"},
      {"wide.csv", "1,123-45-6789\n2,x,extra\n3\n"}};
  const std::string two_files = "id\tssn\tfile\t" + kHeader + "1\t123-45-6789\ta.csv\t" +
                                valid_123(2) + "2\tx\tb.csv\t" + malformed(2, "x", "blank");
  const ScanCase cases[] = {
      {"TSV: escaped, padded, cut to the header's width", {"--keep", "-c", "ssn"}, people, {},
       "id\tname\tssn\t" + kHeader + "1\tDoe, J\t123-45-6789\t" + valid_123(2) +
           "2\tSay \"hi\"\\tand\\nbye\tx\t" + malformed(3, "x", "blank") + "3\t\t\t" +
           malformed(5, "", "blank") + "4\ta\t123-45-6789\t" + valid_123(6),
       "", 1},
      {"CSV: quoted again where needed", {"--keep", "-c", "3", "-f", "csv"}, people, {},
       "id,name,ssn," + kCsvHeader + "1,\"Doe, J\",123-45-6789,2," + csv_valid +
           "2,\"Say \"\"hi\"\"\tand\nbye\",x," + csv_malformed(3, "x", "blank") + "3,,," +
           csv_malformed(5, "", "blank") + "4,a,123-45-6789,6," + csv_valid,
       "", 1},
      {"JSON lines: an array first", {"--keep", "-c", "ssn", "-f", "jsonl"},
       "id,ssn\n\"a\"\"b\",12\n", {},
       "{\"record\":[\"a\\\"b\",\"12\"]," + json_malformed(2, "12", "too-few-digits").substr(1),
       "", 1},
      {"--mask: the checked field too, and only when the record has it",
       {"--keep", "-c", "ssn", "--mask"}, people, {},
       "id\tname\tssn\t" + kHeader +
           tsv({"1", "Doe, J", "***-**-6789", "2", "***-**-6789", "***-**-6789", "valid", "", "",
                "", "", "", "", "unknown", "", ""}) +
           "2\tSay \"hi\"\\tand\\nbye\t***-**-\t" + malformed(3, "***-**-", "blank") + "3\t\t\t" +
           malformed(5, "***-**-", "blank") +
           tsv({"4", "a", "***-**-6789", "6", "***-**-6789", "***-**-6789", "valid", "", "", "",
                "", "", "", "unknown", "", ""}),
       "", 1},
      {"an input column named as one of vekscan's", {"--keep", "-c", "ssn"},
       "verdict,ssn\nok,123-45-6789\n", {}, "verdict\tssn\t" + kHeader + "ok\t123-45-6789\t" + valid_123(2),
       "", 0},
      {"two FILEs, with the file column", {"--keep", "-c", "ssn", "a.csv", "b.csv"}, "", files,
       two_files, "", 1},
      {"two FILEs, eight threads", {"--keep", "-c", "ssn", "-j", "8", "a.csv", "b.csv"}, "", files,
       two_files, "", 1},
      {"a FILE with another header is refused", {"--keep", "-c", "ssn", "a.csv", "other.csv", "b.csv"},
       "", files, two_files, "vekscan: other.csv: its header is not a.csv's: --keep writes the fields under one header\n", 2},
      {"a FILE with one more column, an empty one, is refused", {"--keep", "-c", "ssn", "a.csv",
       "wider.csv", "b.csv"}, "", files, two_files,
       "vekscan: wider.csv: its header is not a.csv's: --keep writes the fields under one header\n", 2},
      {"-q writes no fields: headers need not be the same", {"--keep", "-c", "ssn", "-q", "a.csv",
       "other.csv"}, "", files, "", "", 0},
      {"the header from the first FILE that has one", {"--keep", "-c", "2", "missing.csv", "empty.csv",
       "b.csv"}, "", files,
       "id\tssn\tfile\t" + kHeader + "2\tx\tb.csv\t" + malformed(2, "x", "blank"),
       "vekscan: missing.csv: No such file or directory\n", 2},
      {"a missing column still fails", {"--keep", "-c", "name", "a.csv"}, "", files, kHeader,
       "vekscan: a.csv: no column named name; the columns are: id, ssn\n", 2},
      {"--no-header: the first record's width, no header", {"--keep", "-c", "2", "--no-header", "wide.csv"},
       "", files,
       "1\t123-45-6789\t" + valid_123(1) + "2\tx\t" + malformed(2, "x", "blank") + "3\t\t" +
           malformed(3, "", "blank"),
       "", 1},
      {"--no-header: the first record's width across FILEs", {"--keep", "-c", "2", "--no-header",
       "-f", "csv", "wide.csv", "a.csv"}, "", files,
       "1,123-45-6789,wide.csv,1," + csv_valid + "2,x,wide.csv," + csv_malformed(2, "x", "blank") +
           "3,,wide.csv," + csv_malformed(3, "", "blank") + "id,ssn,a.csv," +
           csv_malformed(1, "ssn", "blank") + "1,123-45-6789,a.csv,2," + csv_valid,
       "", 1},
  };
  for (const ScanCase& c : cases) expect_scans(c);
}

// --keep with --only, -s and -o: rows for the records chosen, counts of all.
TEST(Vekscan, KeepWithOnlyAndStats) {
  ScratchDir dir;
  write_fixture();
  write_file("a.csv", "id,ssn\n1,123-45-6789\n2,12\n");
  write_file("b.csv", "id,ssn\n3,x\n");
  RunResult got = run_command(vekscan_command(
      {"--keep", "-c", "ssn", "--only", "malformed", "-s", "-o", "out", "a.csv", "b.csv"}));
  EXPECT_EQ(read_file_here("out"), "id\tssn\tfile\t" + kHeader + "2\t12\ta.csv\t" +
                                       malformed(3, "12", "too-few-digits") + "3\tx\tb.csv\t" +
                                       malformed(2, "x", "blank"));
  std::string err = std::regex_replace(got.err, std::regex("; [0-9]+ records a second"),
                                       "; N records a second");
  EXPECT_EQ(err, error_text("vekscan: a.csv: 2 records: 1 valid, 0 not-valid, 1 malformed\n"
                            "vekscan: a.csv: reasons: 0 area, 0 group, 0 serial, 0 not-issued, "
                            "0 pocketbook, 0 blank, 1 too-few-digits, 0 too-many-digits, 0 unclosed-quote\n"
                            "vekscan: a.csv: today: 1 malformed, 0 impossible, 0 itin, 0 misused, "
                            "0 issued, 0 assignable, 1 unknown\n"
                            "vekscan: b.csv: 1 records: 0 valid, 0 not-valid, 1 malformed\n"
                            "vekscan: b.csv: reasons: 0 area, 0 group, 0 serial, 0 not-issued, "
                            "0 pocketbook, 1 blank, 0 too-few-digits, 0 too-many-digits, 0 unclosed-quote\n"
                            "vekscan: b.csv: today: 1 malformed, 0 impossible, 0 itin, 0 misused, "
                            "0 issued, 0 assignable, 0 unknown\n"
                            "vekscan: 3 records: 1 valid, 0 not-valid, 2 malformed\n"
                            "vekscan: reasons: 0 area, 0 group, 0 serial, 0 not-issued, "
                            "0 pocketbook, 1 blank, 1 too-few-digits, 0 too-many-digits, 0 unclosed-quote\n"
                            "vekscan: today: 2 malformed, 0 impossible, 0 itin, 0 misused, "
                            "0 issued, 0 assignable, 1 unknown\n"
                            "vekscan: data of HEADER!!; N records a second\n"));
  EXPECT_EQ(got.out, "");
  EXPECT_EQ(got.status, 1);
}

// --keep --mask: whatever the format, no field shows five of a number's
// digits in a row, the record's own fields included.
TEST(Vekscan, KeepMaskShowsNoFiveDigits) {
  ScratchDir dir;
  write_fixture();
  const std::vector<std::string> numbers = {"123-45-6789", "123456789", "987 65 4320",
                                            "(123) 45-6789", "12345678", "123-45-67890"};
  std::string text = "name,ssn\n";
  for (const std::string& n : numbers) text += "x,\"" + n + "\"\n";
  write_file("numbers.csv", text);
  for (const char* format : {"tsv", "csv", "jsonl"}) {
    RunResult got = run_command(
        vekscan_command({"--keep", "--mask", "-c", "ssn", "-f", format, "numbers.csv"}));
    EXPECT_NE(got.out.find("x"), std::string::npos) << format;
    expect_no_five_digits(got.out, numbers, format);
  }
}

TEST(Vekscan, StatsCountEachMalformedReason) {
  ScratchDir dir;
  write_fixture();
  write_file("numbers.csv", "ssn\n\nx\n12\n1234567890\n123-45-6789\n\"123-45-6789\n");
  RunResult got = run_command(vekscan_command({"-s", "-q", "-c", "ssn", "numbers.csv"}));
  std::string err = std::regex_replace(got.err, std::regex("; [0-9]+ records a second"),
                                       "; N records a second");
  EXPECT_EQ(err, error_text("vekscan: numbers.csv:7: unclosed quote\n"
                            "vekscan: 6 records: 1 valid, 0 not-valid, 5 malformed\n"
                            "vekscan: reasons: 0 area, 0 group, 0 serial, 0 not-issued, "
                            "0 pocketbook, 2 blank, 1 too-few-digits, 1 too-many-digits, "
                            "1 unclosed-quote\n"
                            "vekscan: today: 5 malformed, 0 impossible, 0 itin, 0 misused, "
                            "0 issued, 0 assignable, 1 unknown\n"
                            "vekscan: data of HEADER!!; N records a second\n"));
  EXPECT_EQ(got.status, 1);
}

TEST(Vekscan, UsageErrors) {
  struct UsageCase {
    std::vector<std::string> args;
    std::string problem;
  };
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
      {{"--only", "valid,bad"}, "--only takes valid, not-valid and malformed, separated by commas"},
      {{"--only=valid,"}, "--only takes valid, not-valid and malformed, separated by commas"},
      {{"--only="}, "--only takes valid, not-valid and malformed, separated by commas"},
      {{"--only", "Valid"}, "--only takes valid, not-valid and malformed, separated by commas"},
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
    if (testing_windows_vekscan() && c.args[0].find('\x1b') != std::string::npos) continue;
    expect_scans({c.problem.c_str(), c.args, "", {}, "", "vekscan: " + c.problem + "\n" + kUsageText, 2});
  }
}

TEST(Vekscan, HelpAndVersionOnStandardOutput) {
  ScratchDir dir;
  // Help wherever it is: the synopsis, then every option told.
  const std::vector<std::string> arg_lists[] = {{"-h"}, {"--help"}, {"a", "-qh"}, {"-c", "1", "--help"}};
  for (const std::vector<std::string>& args : arg_lists) {
    RunResult got = run_command(vekscan_command(args));
    std::string out = std::regex_replace(got.out, std::regex("\r\n"), "\n");
    EXPECT_EQ(out.substr(0, kUsageText.size() + 1), kUsageText + "\n") << args.back();
    for (const char* option : {"-c COLUMN", "--born COLUMN", "--delimiter CHAR", "--keep",
                               "--no-header", "--encoding NAME", "-d DIR", "-f FORMAT",
                               "--only LIST", "--mask", "-o FILE", "-j N", "-q", "-s",
                               "-h, --help", "--version"}) {
      EXPECT_NE(out.find("\n  " + std::string(option) + " "), std::string::npos) << option;
    }
    EXPECT_EQ(std::regex_search(out, std::regex("[^\n]{80}")), false) << "a line too long";
    EXPECT_EQ(got.err, "") << args.back();
    EXPECT_EQ(got.status, 0) << args.back();
  }
  RunResult got = run_command(vekscan_command({"--version"}));
  EXPECT_EQ(got.out, error_text("vekscan 1.0\n"));
  EXPECT_EQ(got.status, 0);
}

TEST(Vekscan, StatsOnStandardError) {
  ScratchDir dir;
  write_fixture();
  write_file("numbers", "123-45-6789\n000-00-0000\n078-05-1120\n12345\n");
  RunResult got = run_command(vekscan_command({"-s", "-q", "numbers"}));
  std::string err = std::regex_replace(got.err, std::regex("; [0-9]+ records a second"),
                                       "; N records a second");
  EXPECT_EQ(err, error_text("vekscan: 4 records: 1 valid, 2 not-valid, 1 malformed\n"
                            "vekscan: reasons: 1 area, 1 group, 1 serial, 0 not-issued, "
                            "1 pocketbook, 0 blank, 1 too-few-digits, 0 too-many-digits, "
                            "0 unclosed-quote\n"
                            "vekscan: today: 1 malformed, 1 impossible, 0 itin, 1 misused, "
                            "0 issued, 0 assignable, 1 unknown\n"
                            "vekscan: data of HEADER!!; N records a second\n"));
  EXPECT_EQ(got.out, "");
  EXPECT_EQ(got.status, 1);
}

// The names in the current directory, sorted.
std::vector<std::string> names_here() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The top of a path: "dir" of "dir/x".
std::string top_name(const std::string& path) { return path.substr(0, path.find('/')); }

struct OutputCase {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::pair<std::string, std::string>> files;
  std::string out;      // standard output
  std::string file;     // a file to look at afterwards: FILE, mostly
  std::string written;  // what it holds then
  std::string err;
  int status;
};

// -o FILE: rows in FILE after a run that succeeded, FILE untouched after one
// that did not, and no other file left behind either way.
TEST(Vekscan, OutputFile) {
  const std::string old = "old rows\n";
  const std::string valid = "123-45-6789\n";
  const std::string directory = "Is a directory";
  const std::string no_data = std::string("vekscan: ") + (testing_windows_vekscan()
      ? "nowhere\\VEKHIGH.DAT" : "nowhere/VEKHIGH.DAT") + ": No such file or directory\n";
  const OutputCase cases[] = {
      {"every record valid", {"-o", "out", "a"}, {{"a", valid}}, "", "out",
       kHeader + valid_123(1), "", 0},
      {"some not valid: a success too, over an old FILE", {"a", "-o", "out", "b"},
       {{"a", valid}, {"b", "12345\n"}, {"out", old}}, "", "out",
       "file\t" + kHeader + "a\t" + valid_123(1) + "b\t" + malformed(1, "12345", "too-few-digits"), "", 1},
      {"--only, --no-header, -f csv into FILE", {"-oout", "--only=malformed", "-f", "csv", "b",
       "--no-header"}, {{"b", "12345\n" + valid}}, "", "out", csv_malformed(1, "12345", "too-few-digits"), "", 1},
      {"FILE is also the input", {"-o", "a", "a"}, {{"a", valid}}, "", "a",
       kHeader + valid_123(1), "", 0},
      {"-o - is standard output", {"-o", "-", "a"}, {{"a", valid}}, kHeader + valid_123(1), "a",
       valid, "", 0},
      {"a FILE that cannot be read", {"-o", "out", "missing", "a"}, {{"a", valid}, {"out", old}},
       "", "out", old, "vekscan: missing: No such file or directory\n", 2},
      {"a header without the column", {"-c", "ssn", "-o", "out", "b.csv"},
       {{"b.csv", "name\nx\n"}, {"out", old}}, "", "out", old,
       "vekscan: b.csv: no column named ssn; the columns are: name\n", 2},
      {"FILE's directory missing", {"-o", "nowhere/out", "a"}, {{"a", valid}}, "", "nowhere/out",
       "<missing>", "vekscan: nowhere/out: No such file or directory\n", 2},
      {"FILE a directory", {"-o", "dir", "a"}, {{"a", valid}, {"dir/x", old}}, "", "dir/x", old,
       "vekscan: dir: " + directory + "\n", 2},
      {"data that libvek refuses", {"-d", "nowhere", "-o", "out", "a"}, {{"a", valid}}, "", "out",
       "<missing>", no_data, 2},
  };
  for (const OutputCase& c : cases) {
    ScratchDir dir;
    write_fixture();
    for (const auto& [name, content] : c.files) {
      std::filesystem::path parent = std::filesystem::path(name).parent_path();
      if (!parent.empty()) std::filesystem::create_directories(parent);
      write_file(name, content);
    }
    std::vector<std::string> names = names_here();
    if (c.written != "<missing>") names.push_back(top_name(c.file));
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    RunResult got = run_command(vekscan_command(c.args));
    EXPECT_EQ(got.out, c.out) << c.name;
    EXPECT_EQ(got.err, error_text(c.err)) << c.name;
    EXPECT_EQ(got.status, c.status) << c.name;
    EXPECT_EQ(read_file_here(c.file), c.written) << c.name;
    EXPECT_EQ(names_here(), names) << c.name;
  }
}

// -o FILE over a file that is there keeps its mode, however the umask is.
TEST(Vekscan, OutputFileKeepsItsMode) {
  if (testing_windows_vekscan()) GTEST_SKIP() << "modes are POSIX's";
  ScratchDir dir;
  write_fixture();
  write_file("a", "123-45-6789\n");
  for (std::filesystem::perms mode : {std::filesystem::perms(0600), std::filesystem::perms(0664)}) {
    write_file("out", "old rows\n");
    std::filesystem::permissions("out", mode);
    RunResult got = run_command(vekscan_command({"-o", "out", "a"}));
    EXPECT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(read_file_here("out"), kHeader + valid_123(1));
    EXPECT_EQ(std::filesystem::status("out").permissions(), mode);
  }
}

// A write to FILE that fails (here past a limit of the file's size) ends
// the run, leaves FILE as it was and no other file behind.
TEST(Vekscan, OutputFileThatCannotBeWritten) {
  if (testing_windows_vekscan()) GTEST_SKIP() << "no limit of file sizes for a Windows program";
  ScratchDir dir;
  write_fixture();
  std::string numbers;
  for (int k = 0; k < 30000; ++k) numbers += "123-45-6789\n";
  write_file("numbers", numbers);
  write_file("out", "old rows\n");
  const std::vector<std::string> before = names_here();
  for (const char* jobs : {"1", "4"}) {
    std::vector<std::string> command = vekscan_command({"-j", jobs, "numbers", "-o", "out"});
    std::vector<char*> argv = argv_of(command);
    std::FILE* err = scratch_stream();
    pid_t pid = fork();
    if (pid == 0) {
      dup2(fileno(err), 2);
      // Rows of 2 MB and more; a write past 1 MiB fails instead of stopping the program.
      rlimit size{1 << 20, 1 << 20};
      std::signal(SIGXFSZ, SIG_IGN);
      if (setrlimit(RLIMIT_FSIZE, &size) != 0) _exit(96);
      execvp(argv[0], argv.data());
      _exit(98);
    }
    EXPECT_EQ(wait_vek(pid), 2) << jobs;
    EXPECT_EQ(stream_contents(err), "vekscan: out: File too large\n") << jobs;
    EXPECT_EQ(read_file_here("out"), "old rows\n") << jobs;
    EXPECT_EQ(names_here(), before) << jobs;
  }
}

TEST(Vekscan, OnlySomeVerdicts) {
  const ScanCase cases[] = {
      {"not-valid and malformed", {"--only", "not-valid,malformed"},
       "123-45-6789\n000-00-0000\n12345\n", {},
       kHeader + tsv({"2", "000-00-0000", "000-00-0000", "not-valid", "area,group,serial", "000", "00", "0000",
                      "", "", "impossible", "", ""}) + malformed(3, "12345", "too-few-digits"),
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

// -s's three lines of counts, each after prefix.
std::string counts(const std::string& prefix, const std::string& verdicts,
                   const std::string& reasons, const std::string& today) {
  return "vekscan: " + prefix + verdicts + "\nvekscan: " + prefix + "reasons: " + reasons +
         "\nvekscan: " + prefix + "today: " + today + "\n";
}

// With two FILEs or more, -s gives each one's counts, then those of all;
// --only changes none of them.
TEST(Vekscan, StatsOfEachFile) {
  const std::vector<std::pair<std::string, std::string>> files = {
      {"a", "123-45-6789\n000-00-0000\n"}, {"b", "12345\n078-05-1120\n"}};
  const std::string a = counts("a: ", "2 records: 1 valid, 1 not-valid, 0 malformed",
                               "1 area, 1 group, 1 serial, 0 not-issued, 0 pocketbook, 0 blank, "
                               "0 too-few-digits, 0 too-many-digits, 0 unclosed-quote",
                               "0 malformed, 1 impossible, 0 itin, 0 misused, 0 issued, "
                               "0 assignable, 1 unknown");
  auto b = [](const std::string& name) {
    return counts(name + ": ", "2 records: 0 valid, 1 not-valid, 1 malformed",
                  "0 area, 0 group, 0 serial, 0 not-issued, 1 pocketbook, 0 blank, "
                  "1 too-few-digits, 0 too-many-digits, 0 unclosed-quote",
                  "1 malformed, 0 impossible, 0 itin, 1 misused, 0 issued, 0 assignable, "
                  "0 unknown");
  };
  const std::string all = counts("", "4 records: 1 valid, 2 not-valid, 1 malformed",
                                 "1 area, 1 group, 1 serial, 0 not-issued, 1 pocketbook, 0 blank, "
                                 "1 too-few-digits, 0 too-many-digits, 0 unclosed-quote",
                                 "1 malformed, 1 impossible, 0 itin, 1 misused, 0 issued, "
                                 "0 assignable, 1 unknown");
  const std::string none = counts("missing: ", "0 records: 0 valid, 0 not-valid, 0 malformed",
                                  "0 area, 0 group, 0 serial, 0 not-issued, 0 pocketbook, 0 blank, "
                                  "0 too-few-digits, 0 too-many-digits, 0 unclosed-quote",
                                  "0 malformed, 0 impossible, 0 itin, 0 misused, 0 issued, "
                                  "0 assignable, 0 unknown");
  const std::string data = "vekscan: data of HEADER!!; N records a second\n";
  const ScanCase cases[] = {
      {"one FILE: its counts are all", {"-s", "-q", "a"}, "", files, "",
       counts("", "2 records: 1 valid, 1 not-valid, 0 malformed",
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
    write_file("standard-input", c.input);
    for (const auto& [name, content] : c.files) write_file(name, content);
    RunResult got = run_command(vekscan_command(c.args), nullptr, "standard-input");
    EXPECT_EQ(got.out, c.out) << c.name;
    EXPECT_EQ(std::regex_replace(got.err, std::regex("; [0-9]+ records a second"),
                                 "; N records a second"),
              error_text(c.err))
        << c.name;
    EXPECT_EQ(got.status, c.status) << c.name;
  }
}

TEST(Vekscan, StandardOutputThatCannotBeWritten) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  ScratchDir dir;
  write_fixture();
  write_file("numbers", "123-45-6789\n");
  for (const char* jobs : {"1", "4"}) {
    RunResult got = run_command(vekscan_command({"-j", jobs, "numbers"}), "/dev/full");
    EXPECT_EQ(got.err, error_text("vekscan: standard output: No space left on device\n")) << jobs;
    EXPECT_EQ(got.status, 2) << jobs;
  }
}

// Rows come out in input order however many threads check them.
TEST(Vekscan, OneThreadAndEightGiveTheSameRows) {
  ScratchDir dir;
  write_fixture();
  std::string numbers;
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
  EXPECT_EQ(std::count(one.out.begin(), one.out.end(), '\n'), 200001);
  EXPECT_TRUE(one.out == eight.out);
  write_file("numbers.csv", "ssn\n" + numbers);
  one = run_command(vekscan_command({"-j", "1", "-c", "ssn", "-f", "jsonl", "numbers.csv"}));
  eight = run_command(vekscan_command({"-j", "8", "-c", "ssn", "-f", "jsonl", "numbers.csv"}));
  EXPECT_EQ(std::count(one.out.begin(), one.out.end(), '\n'), 200000);
  EXPECT_TRUE(one.out == eight.out);
  // Escapes six bytes for one: the rows of a block come out in pieces.
  std::string controls;
  for (int k = 0; k < 100000; ++k) controls += std::string(15, '\x01') + "\n";
  write_file("controls", controls);
  one = run_command(vekscan_command({"-j", "1", "-f", "jsonl", "controls"}));
  eight = run_command(vekscan_command({"-j", "8", "-f", "jsonl", "controls"}));
  std::string escaped;
  for (int k = 0; k < 15; ++k) escaped += "\\u0001";
  const std::string first = json_malformed(1, escaped, "blank");
  EXPECT_EQ(std::count(one.out.begin(), one.out.end(), '\n'), 100000);
  EXPECT_EQ(one.out.substr(0, first.size()), first);
  EXPECT_TRUE(one.out == eight.out);
}

extern "C" char** environ;

// What vekscan writes to standard error when its input takes 1.5 seconds to
// come: on a pseudo-terminal, or on a file.
std::string error_of_a_slow_run(bool on_terminal) {
  int err_fd;
  int master = -1;
  if (on_terminal) {
    master = posix_openpt(O_RDWR | O_NOCTTY);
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
  posix_spawn_file_actions_addclose(&actions, in[1]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
  std::vector<std::string> command = vekscan_command({"-q"});
  std::vector<char*> argv = argv_of(command);
  pid_t pid;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) return "<no run>";
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  close(err_fd);
  if (write(in[1], "123-45-6789\n", 12) != 12) return "<no write>";
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  close(in[1]);
  int status;
  waitpid(pid, &status, 0);
  std::string err;
  if (!on_terminal) return read_file_here("errors");
  char chunk[4096];
  for (ssize_t got; (got = read(master, chunk, sizeof chunk)) > 0;) err.append(chunk, got);
  close(master);
  return err;
}

TEST(Vekscan, ProgressLineOnlyOnATerminal) {
  if (testing_windows_vekscan()) GTEST_SKIP() << "no pseudo-terminal for a Windows program";
  ScratchDir dir;
  write_fixture();
  std::string shown = error_of_a_slow_run(true);
  // Drawn, then cleared: nothing of it stays on the screen.
  EXPECT_EQ(shown.rfind("\rvekscan: 0 records, 0 a second", 0), 0u) << shown;
  std::size_t drawn = std::string("\rvekscan: 0 records, 0 a second").size() - 1;
  EXPECT_TRUE(shown.size() > 3 &&
              shown.substr(shown.size() - drawn - 2) == "\r" + std::string(drawn, ' ') + "\r")
      << shown;
  EXPECT_EQ(error_of_a_slow_run(false), "");
}


// vekscan started on pipes of ours, unless out_fd names its standard
// output or in_path its standard input; its signals at their defaults, as
// from a plain shell.
struct Running {
  int pid;
  int in;   // we write its input here, -1 when in_path was given
  int out;  // and read its output here, -1 when out_fd was given
  std::FILE* err;
};

Running start_on_pipes(const std::vector<std::string>& args, int out_fd = -1,
                       const char* in_path = nullptr) {
  Running run{-1, -1, -1, scratch_stream()};
  int in[2] = {-1, -1};
  int out[2] = {-1, out_fd};
  if ((in_path == nullptr && pipe2(in, O_CLOEXEC) != 0) ||
      (out_fd < 0 && pipe2(out, O_CLOEXEC) != 0)) {
    return run;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (in_path != nullptr) {
    posix_spawn_file_actions_addopen(&actions, 0, in_path, O_RDONLY, 0);
  } else {
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  }
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, fileno(run.err), 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&defaults, signal);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  std::vector<std::string> command = vekscan_command(args);
  std::vector<char*> argv = argv_of(command);
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ) == 0) run.pid = pid;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (in_path == nullptr) close(in[0]);
  if (out_fd < 0) close(out[1]);
  run.in = in[1];
  run.out = out[0];
  return run;
}

// Reads fd into *text until it holds at least lines line feeds, or to its
// end; false when that takes a minute or 256 MiB.
bool read_lines(int fd, std::string* text, std::size_t lines = SIZE_MAX) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  std::size_t seen = static_cast<std::size_t>(std::count(text->begin(), text->end(), '\n'));
  char chunk[65536];
  while (seen < lines) {
    pollfd ready{fd, POLLIN, 0};
    if (std::chrono::steady_clock::now() > deadline || text->size() > (256u << 20) ||
        poll(&ready, 1, 1000) < 0) {
      return false;
    }
    if (ready.revents == 0) continue;
    ssize_t got = read(fd, chunk, sizeof chunk);
    if (got <= 0) return true;
    seen += static_cast<std::size_t>(std::count(chunk, chunk + got, '\n'));
    text->append(chunk, static_cast<std::size_t>(got));
  }
  return true;
}

// The program's exit status, as wait_vek gives it; -1, and the program
// killed, when it runs on for a minute.
int wait_a_minute(int pid) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  int status;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

// Writes text to fd over and over until the reader is gone.
void write_endlessly(int fd, const std::string& text) {
  std::string many;
  while (many.size() < 65536) many += text;
  while (write(fd, many.data(), many.size()) > 0) {
  }
}

void write_all(int fd, const std::string& bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    ssize_t put = write(fd, bytes.data() + at, bytes.size() - at);
    if (put <= 0) return;
    at += static_cast<std::size_t>(put);
  }
}

struct StopSignal {
  int signal;
  const char* name;
};
const StopSignal kStopSignals[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};

// Stopped while it waits for more input, vekscan writes the row of every
// line it has read whole, none for the line cut off, and tells which signal.
TEST(Vekscan, StopsOnASignalWhileWaitingForInput) {
  if (testing_windows_vekscan()) GTEST_SKIP() << "no POSIX signals for a Windows program";
  ScratchDir dir;
  write_fixture();
  // More than a block, then the start of a line.
  const int lines = 20000;
  std::string input;
  std::string rows = kHeader;
  std::string csv_rows = kHeader;  // the first line is the header
  for (int k = 1; k <= lines; ++k) {
    input += "123-45-6789\n";
    rows += valid_123(k);
    if (k > 1) csv_rows += valid_123(k);
  }
  input += "123-45";
  const std::vector<std::string> arg_lists[] = {{"-j", "1"}, {"-j", "4"}, {"-c", "1"}};
  for (const StopSignal& stop : kStopSignals) {
    for (const std::vector<std::string>& args : arg_lists) {
      Running run = start_on_pipes(args);
      ASSERT_GE(run.pid, 0);
      std::string out;
      std::thread reader([&] { read_lines(run.out, &out); });
      write_all(run.in, input);
      // Once vekscan has read all of it, it waits for the rest.
      auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
      for (int unread = 1; unread > 0 && std::chrono::steady_clock::now() < deadline;) {
        if (ioctl(run.in, FIONREAD, &unread) != 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      kill(run.pid, stop.signal);
      EXPECT_EQ(wait_a_minute(run.pid), 128 + stop.signal) << stop.name;
      reader.join();
      EXPECT_TRUE(out == (args[0] == "-c" ? csv_rows : rows)) << stop.name << " " << args[0] << args[1] << ": " << out.size()
                               << " bytes";
      EXPECT_EQ(stream_contents(run.err), std::string("vekscan: interrupted by ") + stop.name + "\n");
      close(run.in);
      close(run.out);
    }
  }
}

// Stopped by a signal while its FILE is being written, a run with -o leaves
// FILE as it was and no other file.
TEST(Vekscan, OutputFileOfAStoppedRun) {
  if (testing_windows_vekscan()) GTEST_SKIP() << "no POSIX signals for a Windows program";
  ScratchDir dir;
  write_fixture();
  write_file("out", "old rows\n");
  std::string input;
  for (int k = 0; k < 20000; ++k) input += "123-45-6789\n";
  const std::vector<std::string> before = names_here();
  for (const StopSignal& stop : kStopSignals) {
    Running run = start_on_pipes({"-o", "out", "-j", "2"});
    ASSERT_GE(run.pid, 0);
    write_all(run.in, input);
    // Once it has read all of it, and written rows to its new file, it waits.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (int unread = 1; std::chrono::steady_clock::now() < deadline;) {
      if (ioctl(run.in, FIONREAD, &unread) != 0) break;
      if (unread == 0 && names_here().size() > before.size()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(names_here().size(), before.size() + 1) << stop.name;
    kill(run.pid, stop.signal);
    EXPECT_EQ(wait_a_minute(run.pid), 128 + stop.signal) << stop.name;
    EXPECT_EQ(stream_contents(run.err), std::string("vekscan: interrupted by ") + stop.name + "\n");
    EXPECT_EQ(read_file_here("out"), "old rows\n") << stop.name;
    EXPECT_EQ(names_here(), before) << stop.name;
    close(run.in);
    close(run.out);
  }
}

// Stopped in the middle of endless input, it ends with a whole row.
TEST(Vekscan, StopsOnASignalInEndlessInput) {
  if (testing_windows_vekscan()) GTEST_SKIP() << "no POSIX signals for a Windows program";
  ScratchDir dir;
  write_fixture();
  // Our writes to a pipe that vekscan has left fail instead.
  auto before = std::signal(SIGPIPE, SIG_IGN);
  for (const StopSignal& stop : kStopSignals) {
    Running run = start_on_pipes({});
    ASSERT_GE(run.pid, 0);
    std::thread feeder(write_endlessly, run.in, "123-45-6789\n");
    std::string out;
    EXPECT_TRUE(read_lines(run.out, &out, 2)) << stop.name;
    kill(run.pid, stop.signal);
    bool ended = read_lines(run.out, &out);
    EXPECT_TRUE(ended) << stop.name;
    if (!ended) kill(run.pid, SIGKILL);
    EXPECT_EQ(wait_a_minute(run.pid), 128 + stop.signal) << stop.name;
    close(run.out);
    feeder.join();
    close(run.in);
    std::size_t count = static_cast<std::size_t>(std::count(out.begin(), out.end(), '\n'));
    std::string rows = kHeader;
    for (std::size_t k = 1; k < count; ++k) rows += valid_123(static_cast<int>(k));
    EXPECT_TRUE(out == rows) << stop.name << ": " << count << " lines, the last "
                             << out.substr(out.rfind('\n', out.size() - 2) + 1);
    EXPECT_EQ(stream_contents(run.err), std::string("vekscan: interrupted by ") + stop.name + "\n");
  }
  std::signal(SIGPIPE, before);
}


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
  std::filesystem::path program = dir.path() / "bin" / "vekscan";
  std::filesystem::create_directory(program.parent_path());
  std::filesystem::copy_file(vekscan_under_test(), program);
  std::vector<std::string> command = program_command(program.string(), {"-j", "4", "numbers"});
  std::vector<char*> argv = argv_of(command);
  // LeakSanitizer's check at the end needs a thread of its own.
  std::vector<std::string> environment;
  std::string sanitizer = "ASAN_OPTIONS=detect_leaks=0";
  for (char** variable = environ; *variable != nullptr; ++variable) {
    std::string text = *variable;
    if (text.rfind("ASAN_OPTIONS=", 0) == 0) {
      sanitizer = text + ":detect_leaks=0";
    } else {
      environment.push_back(text);
    }
  }
  environment.push_back(sanitizer);
  std::vector<char*> envp = argv_of(environment);
  std::FILE* out = scratch_stream();
  std::FILE* err = scratch_stream();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fileno(out), 1);
    dup2(fileno(err), 2);
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(99);
    // This process is the one the limit allows.
    rlimit one{1, 1};
    if (setrlimit(RLIMIT_NPROC, &one) != 0) _exit(96);
    execvpe(argv[0], argv.data(), envp.data());
    _exit(errno == EACCES ? 97 : 98);
  }
  int status = wait_vek(pid);
  if (status == 97) GTEST_SKIP() << "nobody may not run " << program;
  EXPECT_EQ(stream_contents(out), kHeader + valid_123(1) + malformed(2, "12345", "too-few-digits"));
  EXPECT_EQ(stream_contents(err),
            "vekscan: could start only 1 of 4 threads: Resource temporarily unavailable\n");
  EXPECT_EQ(status, 1);
}


// A write that fails ends the run, however endless its input, and is told
// once however many blocks were on their way.
TEST(Vekscan, StandardOutputThatFailsEndsTheRun) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  ScratchDir dir;
  write_fixture();
  const std::string told = error_text("vekscan: standard output: No space left on device\n");
  auto before = std::signal(SIGPIPE, SIG_IGN);
  int full = open("/dev/full", O_WRONLY);
  const std::vector<std::string> arg_lists[] = {
      {"-j", "1"}, {"-j", "8"}, {"-j", "8", "--no-header"}, {"-f", "jsonl", "--no-header"}};
  for (const std::vector<std::string>& args : arg_lists) {
    Running run = start_on_pipes(args, full);
    ASSERT_GE(run.pid, 0);
    std::thread feeder(write_endlessly, run.in, "123-45-6789\n");
    EXPECT_EQ(wait_a_minute(run.pid), 2) << args.back();
    feeder.join();
    close(run.in);
    EXPECT_EQ(stream_contents(run.err), told) << args.back();
  }
  // One endless line: the header is all there is to write.
  Running run = start_on_pipes({}, full, "/dev/zero");
  ASSERT_GE(run.pid, 0);
  EXPECT_EQ(wait_a_minute(run.pid), 2);
  EXPECT_EQ(stream_contents(run.err), told);
  close(full);
  std::signal(SIGPIPE, before);
}

}  // namespace
