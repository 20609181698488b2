// vekscan's warnings on how its input was read, run as a user runs it: lines
// that look like CSV with a header (a hint to use -c), bytes that are not
// UTF-8 read as UTF-8 (a hint to use --encoding); and JSON lines' record
// keyed by the header's names with --keep.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vekscan_runs.h"

namespace {

// The hint for a FILE whose lines look like CSV.
std::string csv_warning(const std::string& file, const std::string& names,
                        const std::string& column) {
  // The column is put in as given, so a caller adds whatever the suggested command needs after it,
  // such as quotes for the shell or a --delimiter option.
  return "vekscan: " + file + ": the first line looks like a CSV header (" + names +
         "): each line is checked whole as one number; to check one column, use -c " + column +
         "\n";
}

TEST(VekscanHints, CsvReadAsLines) {
  // Read as whole lines, the digits of all fields run together: the second line has 1 and nine
  // more, ten in all, so too many, while 3,Bo,12 has three, too few. The comma inside the quotes
  // must not count, or that line would seem to have four fields against the header's three.
  const std::string hr = "id,name,ssn\n1,\"Doe, J\",123-45-6789\n2,Al,078-05-1120\n3,Bo,12\n";
  // The delimiter that gives the most fields wins: a,b|c|ssn has two by comma and three by pipe. A
  // header with no lines after it still brings the warning, but one whose width most later lines
  // do not share, or with a field that starts with a digit, does not. The literal for the unsafe
  // name is split after \x01 because the letter a would otherwise be read as part of the hex
  // escape.
  const ScanCase cases[] = {
      {"a CSV export: one warning, the rows as before", {"hr.csv"}, "", {{"hr.csv", hr}},
       kHeader + malformed(1, "id,name,ssn", "blank") +
           malformed(2, "1,\"Doe, J\",123-45-6789", "too-many-digits") +
           malformed(3, "2,Al,078-05-1120", "too-many-digits") +
           malformed(4, "3,Bo,12", "too-few-digits"),
       csv_warning("hr.csv", "id, name, ssn", "ssn"), 1},
      {"the same with eight threads", {"-q", "-j", "8"}, hr, {}, "",
       csv_warning("-", "id, name, ssn", "ssn"), 1},
      {"a list of numbers", {"-q"}, "123-45-6789\n078-05-1120\n12\n", {}, "", "", 1},
      {"a header alone", {"-q"}, "id,name,ssn\n", {}, "", csv_warning("-", "id, name, ssn", "ssn"),
       1},
      {"the SSN's column third, its name spelt otherwise", {"-q"},
       "name,dept,SSN_No,born\nAl,HR,123-45-6789,1980-01-01\n", {}, "",
       csv_warning("-", "name, dept, SSN_No, born", "SSN_No"), 1},
      {"no name like an SSN's: the first", {"-q"}, "id,name\n1,Al\n2,Bo\n", {}, "",
       csv_warning("-", "id, name", "id"), 1},
      {"an empty first name: by its number", {"-q"}, ",name\n1,Al\n", {}, "",
       csv_warning("-", ", name", "1"), 1},
      {"semicolons, and a name the shell needs quoted", {"-q"},
       "Name;Social Security Number;x\nAl;123-45-6789;1\n", {}, "",
       csv_warning("-", "Name, Social Security Number, x",
                   "'Social Security Number' --delimiter ';'"),
       1},
      {"tabs", {"-q"}, "a\tb\tssn\n1\t2\t3\n", {}, "",
       csv_warning("-", "a, b, ssn", "ssn --delimiter tab"), 1},
      {"pipes, the most fields of the delimiters", {"-q"}, "a,b|c|ssn\n1,2|3|4\n", {}, "",
       csv_warning("-", "a,b, c, ssn", "ssn --delimiter '|'"), 1},
      {"a quoted comma is no delimiter", {"-q"}, "\"a,b\",ssn\n\"1,2\",3\n", {}, "",
       csv_warning("-", "a,b, ssn", "ssn"), 1},
      {"most lines of other widths", {"-q"}, "id,name\n1\n2\n3,4\n", {}, "", "", 1},
      {"a first line of numbers", {"-q"}, "123,456\n1,2\n", {}, "", "", 1},
      {"CSV with no header: a field starting with a digit", {"-q"},
       "123-45-6789,Al\n078-05-1120,Bo\n", {}, "", "", 1},
      {"read as CSV: no warning", {"-q", "-c", "ssn"}, hr, {}, "", "", 1},
      {"two FILEs: the first that looks so", {"-q", "numbers", "a.csv", "b.csv"}, "",
       {{"numbers", "123-45-6789\n"}, {"a.csv", "x,ssn\n1,2\n"}, {"b.csv", "y,z\n"}}, "",
       csv_warning("a.csv", "x, ssn", "ssn"), 1},
      {"names cut to a line, shown safely", {"-q"},
       "n\x01" "a\xff" "me," + std::string(70, 'b') + "," + std::string(70, 'c') + ",ssn\n", {}, "",
       csv_warning("-", "n\\x01a\\xFFme, " + std::string(60, 'b') + "..., ...", "ssn") +
           not_utf8_warning(1),
       1},
      {"a Latin-1 header, as UTF-8", {"-q", "--encoding", "latin1"}, "caf\xe9,ssn\n", {}, "",
       csv_warning("-", "caf\xc3\xa9, ssn", "ssn"), 1},
  };
  // The cases expect status 1 because each input has a record that is not valid; in the export
  // read as lines, the header itself is one.
  for (const ScanCase& c : cases) expect_scans(c);
}

// The count is of lines or records and not of bytes, and the hint alone does not change the
// status: the big inputs hold valid numbers and end with 0.
TEST(VekscanHints, BytesThatAreNotUtf8) {
  // Blocks of lines, every seventh with a Latin-1 byte: 1429 of 10000.
  std::string many;
  // The multiples of 7 from 0 to 9996 are 1429 in number. The text comes to about 127 thousand
  // bytes, enough to be split up, so a count lost or doubled where pieces meet, or between
  // threads, would show.
  for (int k = 0; k < 10000; ++k) many += k % 7 == 0 ? "Jos\xe9 123-45-6789\n" : "123-45-6789\n";
  std::string csv_many;
  // The odd byte is in the name while column 2 is checked, so the count must take in fields that
  // are otherwise passed over.
  for (int k = 0; k < 10000; ++k) csv_many += k % 7 == 0 ? "Jos\xe9,123-45-6789\n" : "Al,123-45-6789\n";
  // The last line has two such bytes but counts once, which gives 2 for the whole text.
  const std::string latin1 = "123-45-6789\nJos\xe9\n\xff\xfe\n";
  // After 65535 letters the two bytes of é stand at offsets 65535 and 65536, so a 64 KiB buffer
  // ends between them; the character must be put together again before it is judged. A comma
  // between the same two bytes does cut it, and that record counts once. The UTF-16 text is built
  // with its length, 6, since a plain literal would end at its first zero byte.
  const ScanCase cases[] = {
      {"Latin-1 lines", {"-q"}, latin1, {}, "", not_utf8_warning(2), 1},
      {"many blocks, one thread", {"-q", "-j", "1"}, many, {}, "", not_utf8_warning(1429), 0},
      {"many blocks, eight threads", {"-q", "-j", "8"}, many, {}, "", not_utf8_warning(1429), 0},
      {"UTF-8's own", {"-q"}, "caf\xc3\xa9 123-45-6789\n\xe2\x82\xac\n", {}, "", "", 1},
      {"--encoding latin1", {"-q", "--encoding", "latin1"}, latin1, {}, "", "", 1},
      {"--encoding cp1252", {"-q", "--encoding", "cp1252"}, latin1, {}, "", "", 1},
      {"--encoding utf16, a lone surrogate", {"-q", "--encoding", "utf16"},
       std::string("1\x00\x00\xd8\n\x00", 6), {}, "", "", 1},
      {"CSV: a field that is not checked counts", {"-q", "-c", "ssn"},
       "name,ssn\nJos\xe9,123-45-6789\nAl,123-45-6789\n\xc3,1\n", {}, "", not_utf8_warning(2), 1},
      {"CSV: a character cut by the field's end", {"-q", "-c", "1", "--no-header"},
       "\xc3,\xa9\n\"\xc3\"\n\xc3\xa9\n", {}, "", not_utf8_warning(2), 1},
      {"CSV, many blocks, eight threads", {"-q", "-j", "8", "-c", "2"}, "name,ssn\n" + csv_many, {},
       "", not_utf8_warning(1429), 0},
      {"CSV: a character across the reader's buffers", {"-q", "-c", "1", "--no-header"},
       std::string(65535, 'a') + "\xc3\xa9\n", {}, "", "", 1},
      {"CSV: a header is no record", {"-q", "-c", "ssn"}, "n\xe9,ssn\n1,2\n", {}, "", "", 1},
      {"one count for every FILE", {"-q", "a", "b"}, "",
       {{"a", "\xe9\n"}, {"b", "\xe9\n1\n\xe9\n"}}, "", not_utf8_warning(3), 1},
      {"a line longer than a block, its end cutting a character", {"-q"},
       std::string(65535, 'a') + "\xc3\xa9\n", {}, "", "", 1},
      {"a line longer than a block, with such a byte", {"-q"},
       std::string(100, 'a') + "\xff" + std::string(70000, 'a') + "\n1\n", {}, "",
       not_utf8_warning(1), 1},
  };
  for (const ScanCase& c : cases) expect_scans(c);
}

TEST(VekscanHints, JsonRecordKeyedByTheHeader) {
  // The opening brace is cut off, so that the cases can put their own brace and the record member
  // in front of the other members.
  const std::string row = json_malformed(2, "12", "too-few-digits").substr(1);
  // A key must be unique or a JSON reader may drop a value. An empty name becomes field_ and its
  // number; a second id becomes id_2, so the input's own id_2 has to move on to id_2_2. A byte
  // that is not UTF-8 turns into the replacement character, EF BF BD, to keep the output valid
  // JSON. TSV repeats the names as they are, since its columns are told apart by place.
  const ScanCase cases[] = {
      {"the header's names", {"--keep", "-c", "ssn", "-f", "jsonl"}, "id,ssn\n7,12\n", {},
       "{\"record\":{\"id\":\"7\",\"ssn\":\"12\"}," + row, "", 1},
      {"empty and repeated names: none lost", {"--keep", "-c", "2", "-f", "jsonl"},
       "id,,name,id,id_2,\n1,12,3,4,5,6\n", {},
       "{\"record\":{\"id\":\"1\",\"field_2\":\"12\",\"name\":\"3\",\"id_2\":\"4\","
       "\"id_2_2\":\"5\",\"field_6\":\"6\"}," + row,
       "", 1},
      {"names escaped as JSON", {"--keep", "-c", "2", "-f", "jsonl"},
       "\"a\"\"\\\x01\t\xff\",ssn\n1,12\n", {},
       "{\"record\":{\"a\\\"\\\\\\u0001\\t\xEF\xBF\xBD\":\"1\",\"ssn\":\"12\"}," + row, "", 1},
      {"fewer fields: empty; more: left out", {"--keep", "-c", "1", "-f", "jsonl"},
       "ssn,a,b\n12,x\n12,x,y,z\n", {},
       "{\"record\":{\"ssn\":\"12\",\"a\":\"x\",\"b\":\"\"}," + row +
           "{\"record\":{\"ssn\":\"12\",\"a\":\"x\",\"b\":\"y\"}," +
           json_malformed(3, "12", "too-few-digits").substr(1),
       "", 1},
      {"--mask: the number's field masked in the object", {"--keep", "--mask", "-c", "ssn", "-f",
       "jsonl"}, "id,ssn\n7,12\n", {},
       "{\"record\":{\"id\":\"7\",\"ssn\":\"***-**-12\"}," +
           json_malformed(2, "***-**-12", "too-few-digits").substr(1),
       "", 1},
      {"--no-header: an array", {"--keep", "--no-header", "-c", "2", "-f", "jsonl"}, "7,12\n", {},
       "{\"record\":[\"7\",\"12\"]," + json_malformed(1, "12", "too-few-digits").substr(1), "", 1},
      {"TSV and CSV as before: the names in the header line", {"--keep", "-c", "2"},
       "id,id\n7,12\n", {}, "id\tid\t" + kHeader + "7\t12\t" + malformed(2, "12", "too-few-digits"),
       "", 1},
  };
  for (const ScanCase& c : cases) expect_scans(c);
}

}  // namespace
