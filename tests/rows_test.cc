// vekscan's row writer on its own: --mask and --keep in each format, and
// every row valid UTF-8, on records judged with the test fixture.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fixture_data.h"
#include "opened_fixture.h"
#include "no_five_digits.h"
#include "scratch_dir.h"
#include "records/record_answer.h"
#include "records/rows.h"

namespace {

const vek_data* fixture() { return opened_fixture(); }

// No mask and no kept fields. The values go by position, so a member put in among RowColumns'
// others would shift them.
RowColumns plain_columns() { return RowColumns{false, false, false, 0, kNoColumn, nullptr}; }

// The row the writer gives for text on line 1, judged on the fixture.
std::string row_of(const std::string& text, Format format, RowColumns columns,
                   const std::vector<std::string>& kept_fields = {}, bool last_cut = false) {
  Record record{};
  // The 1 that the expected rows show in their line column.
  record.line = 1;
  // The length has 16 bits, so a text must stay below 65,536 bytes; the longest here has 311.
  record.length = static_cast<std::uint16_t>(text.size());
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  RecordAnswer judged = answer_record(fixture(), record, bytes, nullptr);
  std::vector<FieldText> fields;
  for (const std::string& f : kept_fields) {
    // Points into kept_fields' own strings, which must stay in place until the row is written.
    fields.push_back({reinterpret_cast<const unsigned char*>(f.data()), f.size(), false});
  }
  // Needs at least one kept field, since back() of an empty vector is undefined.
  if (last_cut) fields.back().cut = true;
  KeptFields kept{fields.data(), fields.size()};
  RowBuffer rows{nullptr, 0, 0};
  EXPECT_TRUE(append_row(&rows, format, columns, "f", record, bytes, judged, &kept));
  // The row is copied out before free_rows gives up the buffer it lies in.
  std::string row(rows.data, rows.size);
  free_rows(&rows);
  return row;
}

// Gives the header for the input's column names, as row_of gives a row; columns.fields, not the
// number of names, sets how many kept columns it has.
std::string header_of(Format format, RowColumns columns, const std::vector<std::string>& names) {
  std::vector<FieldText> fields;
  for (const std::string& n : names) {
    fields.push_back({reinterpret_cast<const unsigned char*>(n.data()), n.size(), false});
  }
  KeptFields kept{fields.data(), fields.size()};
  RowBuffer rows{nullptr, 0, 0};
  EXPECT_TRUE(append_header(&rows, format, columns, &kept));
  // The buffer starts out null and may still be so when no header is written, as for JSON Lines,
  // and a std::string must not be made from a null pointer.
  std::string header(rows.data == nullptr ? "" : std::string(rows.data, rows.size));
  free_rows(&rows);
  return header;
}

TEST(Rows, MaskShowsNoMoreThanTheLastFourDigits) {
  RowColumns mask = plain_columns();
  mask.mask = true;
  struct MaskCase {
    const char* text;
    Format format;
    std::string row;
  };
  // Masking also empties area, group, serial, place and years, which would tell more of the
  // number; the columns stay, empty in TSV and CSV and null in JSON. A malformed record still
  // shows its last digits as input: 12345678901234 gives ***-**-1234, with no number beside it.
  const MaskCase cases[] = {
      {"123-45-6789", Format::tsv,
       "1\t***-**-6789\t***-**-6789\tvalid\t\t\t\t\t\t\tunknown\tyes\t\t\n"},
      {"123-45-6789", Format::csv,
       "1,***-**-6789,***-**-6789,valid,,,,,,,unknown,yes,,\r\n"},
      {"123-45-6789", Format::jsonl,
       "{\"line\":1,\"input\":\"***-**-6789\",\"number\":\"***-**-6789\",\"verdict\":\"valid\","
       "\"reasons\":[],\"area\":null,\"group\":null,\"serial\":null,\"place\":null,"
       "\"years\":null,\"today\":\"unknown\",\"possible\":true,\"issued_after\":null,\"issued_by\":null}\n"},
      {"SSN 078-05-1120 (pocketbook)", Format::tsv,
       "1\t***-**-1120\t***-**-1120\tnot-valid\tpocketbook\t\t\t\t\t\tmisused\tno\t\t\n"},
      // Malformed: the last four of its digits, or fewer, and no other text.
      {"12345678901234", Format::tsv,
       "1\t***-**-1234\t\tmalformed\ttoo-many-digits\t\t\t\t\t\tmalformed\tno\t\t\n"},
      {"Doe, 12", Format::csv, "1,***-**-12,,malformed,too-few-digits,,,,,,malformed,no,,\r\n"},
      // Digits past the 32 bytes vek reads are not the number's.
      {"12                              3456789", Format::tsv,
       "1\t***-**-12\t\tmalformed\ttoo-few-digits\t\t\t\t\t\tmalformed\tno\t\t\n"},
      {"Jane Doe", Format::jsonl,
       "{\"line\":1,\"input\":\"***-**-\",\"number\":null,\"verdict\":\"malformed\","
       "\"reasons\":[\"blank\"],\"area\":null,\"group\":null,\"serial\":null,\"place\":null,"
       "\"years\":null,\"today\":\"malformed\",\"possible\":false,\"issued_after\":null,\"issued_by\":null}\n"},
  };
  for (const MaskCase& c : cases) {
    EXPECT_EQ(row_of(c.text, c.format, mask), c.row) << c.text;
  }
  // Whatever the text and format, no field holds five of its digits in a row.
  const std::string texts[] = {"123-45-6789", "123456789", "987-65-4320", "000-00-0000",
                               "12345",       "1234567890123456", "ssn 123 45 6789 x",
                               "123-45-6789" + std::string(300, '7')};
  for (const std::string& text : texts) {
    for (Format format : {Format::tsv, Format::csv, Format::jsonl}) {
      // The text goes in a second time as a kept field, so that a digit run leaking through the
      // kept columns is caught too.
      RowColumns kept = mask;
      kept.fields = 2;
      // Counted from 0: the second field, after "Doe", is the one that was checked.
      kept.number_field = 1;
      std::string row = row_of(text, format, kept, {"Doe", text});
      expect_no_five_digits(row, {text}, text + ": " + row);
    }
  }
}

TEST(Rows, KeepStartsEachRowWithTheRecordsFields) {
  RowColumns keep = plain_columns();
  // Three kept columns in every row, whatever the record holds: two fields get an empty third, and
  // a fourth is dropped, so the answer's columns stay under their names.
  keep.fields = 3;
  keep.number_field = 1;
  struct KeepCase {
    const char* what;
    Format format;
    RowColumns columns;
    std::vector<std::string> fields;
    std::string row;
    // Last and with a default, so that only the case with a cut field has to set it.
    bool last_cut = false;
  };
  RowColumns masked = keep;
  masked.mask = true;
  // The fourteen answer columns that follow the kept ones; the two tabs after valid enclose the
  // empty reasons.
  const std::string answer_tsv = "1\t123-45-6789\t123-45-6789\tvalid\t\t123\t45\t6789\tNew York\t"
                                 "1998-2003\tunknown\tyes\t\t\n";
  const KeepCase cases[] = {
      {"every field", Format::tsv, keep, {"7", "123-45-6789", "Doe\tJ"},
       "7\t123-45-6789\tDoe\\tJ\t" + answer_tsv},
      {"fewer fields than the header: empty ones", Format::tsv, keep, {"7", "123-45-6789"},
       "7\t123-45-6789\t\t" + answer_tsv},
      {"more: left out", Format::tsv, keep, {"7", "123-45-6789", "Doe", "extra"},
       "7\t123-45-6789\tDoe\t" + answer_tsv},
      {"a field cut short: ... after it", Format::tsv, keep, {"7", "123-45-6789", "Do"},
       "7\t123-45-6789\tDo...\t" + answer_tsv, true},
      {"CSV, quoted as it needs", Format::csv, keep, {"7", "123-45-6789", "Doe, J"},
       "7,123-45-6789,\"Doe, J\",1,123-45-6789,123-45-6789,valid,,123,45,6789,New York,"
       "1998-2003,unknown,yes,,\r\n"},
      {"JSON: an array first", Format::jsonl, keep, {"7", "123-45-6789"},
       "{\"record\":[\"7\",\"123-45-6789\",\"\"],\"line\":1,\"input\":\"123-45-6789\","
       "\"number\":\"123-45-6789\",\"verdict\":\"valid\",\"reasons\":[],\"area\":\"123\","
       "\"group\":\"45\",\"serial\":\"6789\",\"place\":\"New York\",\"years\":\"1998-2003\","
       "\"today\":\"unknown\",\"possible\":true,\"issued_after\":null,\"issued_by\":null}\n"},
      {"masked: the checked field too", Format::tsv, masked, {"7", "123-45-6789", "Doe"},
       "7\t***-**-6789\tDoe\t1\t***-**-6789\t***-**-6789\tvalid\t\t\t\t\t\t\t"
       "unknown\tyes\t\t\n"},
  };
  for (const KeepCase& c : cases) {
    // The checked text is passed apart from the kept fields, so the input column comes from the
    // record and the leading columns from c.fields.
    EXPECT_EQ(row_of("123-45-6789", c.format, c.columns, c.fields, c.last_cut), c.row) << c.what;
  }
  // The header: the input's names, then vekscan's, a clash left as it is.
  EXPECT_EQ(header_of(Format::tsv, keep, {"id", "verdict", "name"}),
            "id\tverdict\tname\tline\tinput\tnumber\tverdict\treasons\tarea\tgroup\tserial\tplace\t"
            "years\ttoday\tpossible\tissued_after\tissued_by\n");
  // Two names for three kept columns: the third gets an empty name, hence the two commas before
  // line.
  EXPECT_EQ(header_of(Format::csv, keep, {"id", "a,b"}),
            "id,\"a,b\",,line,input,number,verdict,reasons,area,group,serial,place,years,today,possible,"
            "issued_after,issued_by\r\n");
  // JSON Lines carries its names in each row, so it has no header.
  EXPECT_EQ(header_of(Format::jsonl, keep, {"id"}), "");
}

TEST(Rows, EveryFormatIsValidUtf8AndFreeOfControls) {
  struct Utf8Case {
    std::string text;
    Format format;
    std::string input;  // as the row shows it
  };
  // U+FFFD, the replacement character, in UTF-8.
  const std::string fffd = "\xEF\xBF\xBD";
  const Utf8Case cases[] = {
      {"\xff" "123-45-6789", Format::tsv, fffd + "123-45-6789"},
      {"\xff" "123-45-6789", Format::csv, fffd + "123-45-6789"},
      {"\xe9t\xe9 123-45-6789", Format::tsv, fffd + "t" + fffd + " 123-45-6789"},
      // Overlong, a surrogate, past U+10FFFF, cut short: each byte replaced.
      {"\xc0\x80\xed\xa0\x80\xf4\x90\x80\x80\xe2\x82", Format::tsv, fffd + fffd + fffd + fffd +
                                                                     fffd + fffd + fffd + fffd +
                                                                     fffd + fffd + fffd},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", Format::tsv, "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
      {"\xff,1", Format::csv, "\"" + fffd + ",1\""},
      {"\xc3\xa9\"1", Format::csv, "\"\xc3\xa9\"\"1\""},
      {"\xff\t1\\", Format::tsv, fffd + "\\t1\\\\"},
      // No control character as it is: C0 but the format's own, DEL, C1.
      {"\x1b]0;t\x07\x01\x7f\xc2\x80\xc2\x9b\xc2\x9f\xc2\xa0\r\n\t", Format::tsv,
       "\\x1B]0;t\\x07\\x01\\x7F\\xC2\\x80\\xC2\\x9B\\xC2\\x9F\xc2\xa0\\r\\n\\t"},
      {"\x1b]0;t\x07\x01\x7f\xc2\x80\xc2\x9b\xc2\x9f\xc2\xa0\t", Format::csv,
       fffd + "]0;t" + fffd + fffd + fffd + fffd + fffd + fffd + "\xc2\xa0\t"},
      {"\x1b\r\x7f", Format::csv, "\"" + fffd + "\r" + fffd + "\""},
      {"\x1b]0;t\x07\x01\x7f\xc2\x80\xc2\x9b\xc2\x9f\xc2\xa0\r\n\t\x1f", Format::jsonl,
       "\"\\u001b]0;t\\u0007\\u0001\\u007f\\u0080\\u009b\\u009f\xc2\xa0\\r\\n\\t\\u001f\""},
      // DEL among eight bytes that are looked at as one word.
      {"1234567\x7f" "9", Format::tsv, "1234567\\x7F9"},
      {"1234567\x7f" "9", Format::csv, "1234567" + fffd + "9"},
      {"1234567\x7f" "9", Format::jsonl, "\"1234567\\u007f9\""},
  };
  for (const Utf8Case& c : cases) {
    std::string row = row_of(c.text, c.format, plain_columns());
    const std::string separator = c.format == Format::tsv ? "\t" : ",";
    // Only the row's start, its line and input, is compared. The separator after the input is part
    // of it, so extra bytes at the input's end would show.
    std::string want = "1";
    want += separator;
    want += c.input;
    want += separator;
    // JSON names its fields, so the start is built anew; c.input brings its own quotes.
    if (c.format == Format::jsonl) want = "{\"line\":1,\"input\":" + c.input + ",";
    EXPECT_EQ(row.substr(0, want.size()), want) << c.text;
  }
}

}  // namespace
