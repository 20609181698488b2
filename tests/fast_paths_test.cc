// The short cuts of a plain line's check and row, at their edges: the
// common spellings' reading against the digits a whole pass keeps, and the
// row writer's line numbers and short texts against plain models.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "fixture_data.h"
#include "opened_fixture.h"
#include "scratch_dir.h"
#include "number/digits.h"
#include "number/fields.h"
#include "records/record_answer.h"
#include "records/rows.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Plainly: nine digits, or three, two and four with one byte between each,
// neither a digit nor a NUL.
bool model_common(const std::string& text) {
  if (text.size() == 9) {
    for (char c : text) {
      if (!is_digit(c)) return false;
    }
    return true;
  }
  if (text.size() != 11) return false;
  for (std::size_t k = 0; k < 11; ++k) {
    bool separator = k == 3 || k == 6;
    if (separator == is_digit(text[k]) || (separator && text[k] == '\0')) return false;
  }
  return true;
}

void expect_as_model(const std::string& text) {
  NumberFields quick{-1, -1, -1};
  bool common = common_spelling_fields(text.data(), text.size(), &quick);
  ASSERT_EQ(common, model_common(text)) << testing::PrintToString(text);
  if (!common) return;
  char digits[kDigitsExamined + 1];
  ASSERT_EQ(extract_digits_into(text.data(), text.size(), digits), kNumberDigits);
  NumberFields whole = compute_fields(digits);
  EXPECT_EQ(quick.area, whole.area) << text;
  EXPECT_EQ(quick.group, whole.group) << text;
  EXPECT_EQ(quick.serial, whole.serial) << text;
}

// Each place of both spellings holding each digit, each byte next to the
// digits ('/' and ':'), a digit with its top bit, a NUL and others; the
// lengths around them, and line ends and spaces after them.
TEST(FastPaths, CommonSpellingsReadAsTheWholePassReadsThem) {
  const std::string starts[] = {"123456789", "123-45-6789", "000000000", "999-99-9999"};
  const std::string bytes[] = {"0", "9", "5", "/", ":", std::string(1, '\0'), " ", "-",
                               "\xb0", "\xb9", "\x80", "\xff", "a", "\r", "\n"};
  for (const std::string& start : starts) {
    expect_as_model(start);
    for (std::size_t k = 0; k < start.size(); ++k) {
      for (const std::string& b : bytes) {
        std::string text = start;
        text.replace(k, 1, b);
        expect_as_model(text);
      }
    }
    for (const std::string& b : bytes) {
      expect_as_model(start + b);
      expect_as_model(b + start);
    }
    expect_as_model(start.substr(1));
    expect_as_model(start.substr(0, start.size() - 1));
  }
}

const vek_data* fixture() { return opened_fixture(); }

std::string row_of(const std::string& text, Format format, std::uint64_t line) {
  Record record{};
  record.line = line;
  record.length = static_cast<std::uint16_t>(text.size());
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  RecordAnswer judged = answer_record(fixture(), record, bytes, nullptr);
  RowBuffer rows{nullptr, 0, 0};
  EXPECT_TRUE(append_row(&rows, format, RowColumns{false, false, false, 0, kNoColumn, nullptr},
                         nullptr, record, bytes, judged));
  std::string row(rows.data, rows.size);
  free_rows(&rows);
  return row;
}

// The line column at each count of digits: the last number of each and
// the first of the next.
TEST(FastPaths, LineNumbersOfEachLength) {
  std::uint64_t power = 1;
  for (int digits = 1; digits <= 20; ++digits) {
    for (std::uint64_t line : {power - 1, power, power + 1, power * 2, power * 9 + (power - 1)}) {
      if (digits == 20 && line < power) continue;
      char expected[32];
      std::snprintf(expected, sizeof expected, "%llu\t", static_cast<unsigned long long>(line));
      std::string row = row_of("123-45-6789", Format::tsv, line);
      EXPECT_EQ(row.substr(0, std::strlen(expected)), expected) << line;
    }
    if (digits < 20) power *= 10;
  }
  EXPECT_EQ(row_of("1", Format::tsv, ~0ull).substr(0, 21), "18446744073709551615\t");
}

// Each format's input column, for texts of 7 to 17 bytes with one byte each
// format must look at in each place: a text is copied a word at a time, the
// last word overlapping the one before it.
TEST(FastPaths, ShortTextsWithAByteToLookAtInEachPlace) {
  struct Special {
    char byte;
    const char* tsv;
    const char* json;
  };
  const Special specials[] = {{'\\', "\\\\", "\\\\"}, {'\t', "\\t", "\\t"},
                              {'\x01', "\\x01", "\\u0001"}, {'"', "\"", "\\\""},
                              {'\x7f', "\\x7F", "\\u007f"}};
  for (std::size_t length = 7; length <= 17; ++length) {
    std::string plain = std::string("1234-56-7890abcdefgh").substr(0, length);
    EXPECT_EQ(row_of(plain, Format::tsv, 1).substr(0, length + 3), "1\t" + plain + "\t");
    for (std::size_t k = 0; k < length; ++k) {
      for (const Special& s : specials) {
        std::string text = plain;
        text[k] = s.byte;
        std::string tsv = plain.substr(0, k) + s.tsv + plain.substr(k + 1);
        EXPECT_EQ(row_of(text, Format::tsv, 1).substr(0, tsv.size() + 3), "1\t" + tsv + "\t")
            << length << " " << k;
        std::string json = plain.substr(0, k) + s.json + plain.substr(k + 1);
        std::string key = "\"input\":\"";
        std::string row = row_of(text, Format::jsonl, 1);
        std::size_t at = row.find(key);
        ASSERT_NE(at, std::string::npos) << row;
        EXPECT_EQ(row.substr(at + key.size(), json.size() + 1), json + "\"") << length << " " << k;
      }
    }
  }
}


// The input column of texts of 8 to 16 bytes all '-' to '9', which go as
// two words when each is all such bytes, with one byte in each place that
// is such a byte, just outside them, or has a high bit: each as the format
// shows it.
TEST(FastPaths, NumberTextsWithAByteToLookAtInEachPlace) {
  struct Special {
    unsigned char byte;
    const char* tsv;
    const char* csv;  // "" when the field is quoted for it
    const char* json;
  };
  const Special specials[] = {
      {'7', "7", "7", "7"},          {'-', "-", "-", "-"},
      {',', ",", "", ","},           {':', ":", ":", ":"},
      {'+', "+", "+", "+"},          {'"', "\"", "", "\\\""},
      {'\\', "\\\\", "\\", "\\\\"},  {' ', " ", " ", " "},
      {0x1F, "\\x1F", "\xEF\xBF\xBD", "\\u001f"},
      {0xAD, "\xEF\xBF\xBD", "\xEF\xBF\xBD", "\xEF\xBF\xBD"},
      {0xB9, "\xEF\xBF\xBD", "\xEF\xBF\xBD", "\xEF\xBF\xBD"},
  };
  for (std::size_t length = 8; length <= 16; ++length) {
    const std::string plain = std::string("123-45-6789/0.12").substr(0, length);
    for (std::size_t k = 0; k < length; ++k) {
      for (const Special& s : specials) {
        std::string text = plain;
        text[k] = static_cast<char>(s.byte);
        for (Format format : {Format::tsv, Format::csv, Format::jsonl}) {
          std::string shown = plain.substr(0, k);
          shown += format == Format::tsv ? s.tsv : format == Format::csv ? s.csv : s.json;
          shown += plain.substr(k + 1);
          std::string want = format == Format::tsv   ? "1\t"
                             : format == Format::csv ? "1,"
                                                     : "{\"line\":1,\"input\":\"";
          if (format == Format::csv && *s.csv == '\0') {
            // Quoted, its quote doubled. Appended a piece at a time: GCC 12
            // for mingw-w64 warns of an overlap in "..." + string.
            want += '"';
            want.append(plain, 0, k);
            want += s.byte == '"' ? "\"\"" : ",";
            want.append(plain, k + 1);
            want += '"';
          } else {
            want += shown;
          }
          want += format == Format::tsv ? "\t" : format == Format::csv ? "," : "\",";
          EXPECT_EQ(row_of(text, format, 1).substr(0, want.size()), want)
              << length << " " << k << " " << static_cast<int>(s.byte) << " "
              << static_cast<int>(format);
        }
      }
    }
  }
}

}  // namespace
