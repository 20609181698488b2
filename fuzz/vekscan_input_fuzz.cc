// vekscan's readers and rows: the first byte of the input chooses plain
// lines or a CSV column (and the row format, and --mask), the second the
// delimiter, the encoding, --keep and a header, the rest is the file. Every
// record comes out once, in order, with the line, the text and the kept
// fields a plain model of the reading rules gives; every row is strict
// UTF-8 with no control character but its format's own, every JSON row
// parses strictly, and a masked row shows no more of a number than
// ***-**-dddd.

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "records/input.h"
#include "records/rows.h"
#include "records/text_encoding.h"
#include "vek/vek.h"

namespace {

vek_data* data = nullptr;

struct ModelRecord {
  std::uint64_t line;
  std::string text;  // whole, raw, before it is cut
  bool unclosed;
  std::vector<std::string> fields;  // whole, raw
};

std::vector<ModelRecord> model_lines(std::string_view input) {
  std::vector<ModelRecord> records;
  std::uint64_t line = 0;
  while (!input.empty()) {
    // LF, CR LF or a CR alone.
    std::size_t end = input.find_first_of("\r\n");
    records.push_back({++line, std::string(input.substr(0, end)), false, {}});
    if (end == std::string_view::npos) break;
    std::size_t after = end + 1;
    if (input[end] == '\r' && after < input.size() && input[after] == '\n') ++after;
    input = input.substr(after);
  }
  return records;
}

std::vector<ModelRecord> model_csv(std::string_view input, std::size_t column, char delimiter) {
  std::vector<ModelRecord> records;
  std::uint64_t line = 1;
  std::size_t k = 0;
  while (k < input.size()) {
    ModelRecord record{line, "", false, {""}};
    std::size_t field = 0;
    bool quoted = false, field_start = true;
    auto add = [&](char c) {
      if (field == column) record.text += c;
      record.fields.back() += c;
    };
    for (; k < input.size(); ++k) {
      char c = input[k];
      if (quoted) {
        if (c == '"' && k + 1 < input.size() && input[k + 1] == '"') {
          add('"');
          ++k;
        } else if (c == '"') {
          quoted = false;
        } else {
          if (c == '\n') ++line;
          add(c);
        }
      } else if (field_start && c == '"') {
        quoted = true;
        field_start = false;
      } else if (c == delimiter) {
        ++field;
        record.fields.emplace_back();
        field_start = true;
      } else if (c == '\n') {
        ++k;
        break;
      } else if (c == '\r') {
        k += k + 1 < input.size() && input[k + 1] == '\n' ? 2 : 1;
        break;
      } else {
        field_start = false;
        add(c);
      }
    }
    record.unclosed = quoted;
    ++line;
    records.push_back(record);
  }
  return records;
}

// A code point as UTF-8.
std::string utf8(std::uint32_t code) {
  std::string out;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
  return out;
}

// A code point as UTF-8, up to four bytes.
std::string utf8_of(std::uint32_t code) {
  if (code < 0x10000) return utf8(code);
  std::string out;
  out += static_cast<char>(0xF0 | code >> 18);
  out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
  out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
  out += static_cast<char>(0x80 | (code & 0x3F));
  return out;
}

// UTF-16 as UTF-8, a unit at a time: a pair's halves together, a half
// alone and an odd last byte U+FFFD.
std::string decoded_utf16(std::string_view raw, bool le) {
  std::string out;
  auto unit = [&](std::size_t k) -> std::uint32_t {
    auto a = static_cast<unsigned char>(raw[k]), b = static_cast<unsigned char>(raw[k + 1]);
    return le ? a | b << 8 : a << 8 | b;
  };
  std::size_t k = 0;
  for (; k + 2 <= raw.size(); k += 2) {
    std::uint32_t code = unit(k);
    if (code >= 0xD800 && code <= 0xDBFF && k + 4 <= raw.size() && unit(k + 2) >= 0xDC00 &&
        unit(k + 2) <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (unit(k + 2) - 0xDC00);
      k += 2;
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      code = 0xFFFD;
    }
    out += utf8_of(code);
  }
  if (k < raw.size()) out += utf8_of(0xFFFD);
  return out;
}

// Each byte of raw as the characters kept of it: itself in UTF-8 input
// (UTF-16 is decoded before).
std::vector<std::string> characters(std::string_view raw, Encoding encoding) {
  std::vector<std::string> out;
  for (char c : raw) {
    auto byte = static_cast<unsigned char>(c);
    if (encoding != Encoding::latin1 && encoding != Encoding::cp1252) {
      out.emplace_back(1, c);
    } else if (encoding == Encoding::cp1252 && byte >= 0x80 && byte < 0xA0) {
      out.push_back(utf8(kCp1252High[byte - 0x80]));
    } else {
      out.push_back(utf8(byte));
    }
  }
  return out;
}

// What the reader stores of raw in room bytes: whole characters; *cut when not all.
std::string stored_text(std::string_view raw, Encoding encoding, std::size_t room, bool* cut) {
  std::string stored;
  *cut = false;
  for (const std::string& c : characters(raw, encoding)) {
    if (stored.size() + c.size() > room) {
      *cut = true;
      break;
    }
    stored += c;
  }
  return stored;
}

// A strict JSON value at text[*at]: no trailing commas, no bare control
// characters, nothing but valid UTF-8 in strings.
bool json_value(std::string_view text, std::size_t* at);

bool json_string(std::string_view t, std::size_t* at) {
  if (t[*at] != '"') return false;
  for (++*at; *at < t.size();) {
    auto c = static_cast<unsigned char>(t[*at]);
    if (c == '"') {
      ++*at;
      return true;
    }
    if (c < 0x20) return false;
    if (c == '\\') {
      if (++*at >= t.size()) return false;
      char e = t[*at];
      if (e == 'u') {
        for (int h = 1; h <= 4; ++h) {
          if (*at + h >= t.size() || !std::isxdigit(static_cast<unsigned char>(t[*at + h]))) {
            return false;
          }
        }
        *at += 5;
      } else if (std::string_view("\"\\/bfnrt").find(e) != std::string_view::npos) {
        ++*at;
      } else {
        return false;
      }
      continue;
    }
    std::size_t size = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3
                     : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (size == 0 || *at + size > t.size()) return false;
    for (std::size_t k = 1; k < size; ++k) {
      if ((static_cast<unsigned char>(t[*at + k]) & 0xC0) != 0x80) return false;
    }
    *at += size;
  }
  return false;
}

// Strict UTF-8, by code points: no overlong form, no surrogate, nothing
// past U+10FFFF, no sequence cut short.
bool valid_utf8(std::string_view t) {
  for (std::size_t k = 0; k < t.size();) {
    unsigned char c = static_cast<unsigned char>(t[k]);
    std::size_t size = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3
                     : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (size == 0 || k + size > t.size()) return false;
    std::uint32_t point = size == 1 ? c : c & (0x7F >> size);
    for (std::size_t n = 1; n < size; ++n) {
      unsigned char more = static_cast<unsigned char>(t[k + n]);
      if ((more & 0xC0) != 0x80) return false;
      point = point << 6 | (more & 0x3F);
    }
    static const std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < kLeast[size] || (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF) {
      return false;
    }
    k += size;
  }
  return true;
}

// No control character but those of the format's own: TSV's tabs and its
// line feed, CSV's tab, CR and LF; none in JSON; no DEL, no C1.
bool free_of_controls(std::string_view row, Format format) {
  for (std::size_t k = 0; k < row.size(); ++k) {
    auto c = static_cast<unsigned char>(row[k]);
    if (c == 0x7F) return false;
    if (c == 0xC2 && k + 1 < row.size() && static_cast<unsigned char>(row[k + 1]) < 0xA0) {
      return false;
    }
    if (c >= 0x20) continue;
    bool own = format == Format::csv ? c == '\t' || c == '\r' || c == '\n'
             : format == Format::tsv ? c == '\t' || (c == '\n' && k + 1 == row.size())
                                     : c == '\n' && k + 1 == row.size();
    if (!own) return false;
  }
  return true;
}

// A number as --mask shows it: "***-**-" and at most four digits.
bool masked(std::string_view t) {
  if (t.substr(0, 7) != "***-**-" || t.size() > 11) return false;
  return std::all_of(t.begin() + 7, t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The first fields of a TSV or CSV row: file, line, input and number, none
// of which holds a separator when masked.
std::vector<std::string_view> first_fields(std::string_view row, char sep) {
  std::vector<std::string_view> fields;
  for (int k = 0; k < 4; ++k) {
    std::size_t end = row.find(sep);
    fields.push_back(row.substr(0, end));
    row = end == std::string_view::npos ? std::string_view() : row.substr(end + 1);
  }
  return fields;
}

// The text of a JSON row's key, up to its closing quote.
std::string_view json_text(std::string_view row, std::string_view key) {
  std::size_t at = row.find(key);
  if (at == std::string_view::npos) return "<none>";
  row = row.substr(at + key.size());
  return row.substr(0, row.find('"'));
}

bool json_value(std::string_view t, std::size_t* at) {
  if (*at >= t.size()) return false;
  char c = t[*at];
  if (c == '"') return json_string(t, at);
  if (c == '{' || c == '[') {
    char close = c == '{' ? '}' : ']';
    ++*at;
    if (*at < t.size() && t[*at] == close) {
      ++*at;
      return true;
    }
    for (;;) {
      if (c == '{' && (!json_string(t, at) || *at >= t.size() || t[(*at)++] != ':')) return false;
      if (!json_value(t, at) || *at >= t.size()) return false;
      char next = t[(*at)++];
      if (next == close) return true;
      if (next != ',') return false;
    }
  }
  for (std::string_view word : {"null", "true", "false"}) {
    if (t.substr(*at, word.size()) == word) {
      *at += word.size();
      return true;
    }
  }
  std::size_t digits = 0;
  while (*at < t.size() && std::isdigit(static_cast<unsigned char>(t[*at]))) ++*at, ++digits;
  return digits > 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char message[256];
  data = vek_open(VEK_SOURCE_DIR "/data", message, sizeof message);
  if (data == nullptr) {
    std::fprintf(stderr, "vekscan_input_fuzz: %s\n", message);
    return 1;
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size < 2) return 0;
  bool csv = bytes[0] & 1;
  bool mask = bytes[0] & 0x40;
  std::size_t column = (bytes[0] >> 1) % 4;
  Format format = (bytes[0] >> 3) % 3 == 0 ? Format::jsonl
                  : (bytes[0] >> 3) % 3 == 1 ? Format::tsv : Format::csv;
  const char kDelimiters[] = {',', ';', '\t', '|'};
  char delimiter = kDelimiters[bytes[1] & 3];
  constexpr Encoding kEncodings[] = {Encoding::utf8,  Encoding::latin1,  Encoding::cp1252,
                                     Encoding::utf16, Encoding::utf16le, Encoding::utf16be};
  Encoding encoding = kEncodings[(bytes[1] >> 2) % 6];
  bool keep = csv && (bytes[1] & 0x10) != 0;
  bool header = csv && (bytes[1] & 0x20) != 0;
  std::string_view input(reinterpret_cast<const char*>(bytes) + 2, size - 2);
  // UTF-16 by the encoding, or by its mark in UTF-8 and UTF-16; decoded
  // before it is split.
  bool le_mark = input.starts_with("\xFF\xFE"), be_mark = input.starts_with("\xFE\xFF");
  bool utf16 = encoding == Encoding::utf16le || encoding == Encoding::utf16be ||
               encoding == Encoding::utf16 ||
               (encoding == Encoding::utf8 && (le_mark || be_mark));
  bool le = encoding == Encoding::utf16le ||
            (encoding != Encoding::utf16be && !be_mark);
  std::string decoded = utf16 ? decoded_utf16(input, le) : std::string(input);
  std::string_view text_input = decoded;
  // A byte order mark at the start is no part of any record.
  if (text_input.starts_with("\xEF\xBB\xBF")) text_input.remove_prefix(3);
  std::vector<ModelRecord> expected =
      csv ? model_csv(text_input, column, delimiter) : model_lines(text_input);
  // A header is read past, never a record.
  if (header && !expected.empty()) expected.erase(expected.begin());

  std::string copy(input);
  std::FILE* stream = fmemopen(copy.empty() ? nullptr : copy.data(), copy.size(), "rb");
  if (copy.empty()) stream = std::fopen("/dev/null", "rb");
  FUZZ_CHECK(stream != nullptr);
  static InputFile file;
  static Block block;
  ReadOptions options;
  options.delimiter = delimiter;
  options.encoding = encoding;
  options.keep = keep;
  options.header = header;
  start_input(&file, ByteSource{read_stream, stream}, options, "fuzz");
  std::size_t seen = 0;
  RowBuffer rows{nullptr, 0, 0};
  for (;;) {
    bool any = csv ? read_csv_block(&file, CsvColumn{column}, &block) : read_line_block(&file, &block);
    if (!any) break;
    for_each_record(block, [&](const Record& record, const unsigned char* text) {
      FUZZ_CHECK(seen < expected.size());
      const ModelRecord& want = expected[seen++];
      FUZZ_CHECK(record.line == want.line);
      bool cut;
      std::string want_text = stored_text(want.text, encoding, kTextBytesChecked, &cut);
      FUZZ_CHECK(record.cut == cut);
      FUZZ_CHECK(std::string_view(reinterpret_cast<const char*>(text), record.length) == want_text);
      FUZZ_CHECK(record.unclosed == want.unclosed);
      // --keep: each field whole or cut, within a field's and a record's room.
      std::size_t kept_fields = keep ? std::min(want.fields.size(), kKeptFields) : 0;
      FUZZ_CHECK(record.field_count == kept_fields);
      FUZZ_CHECK(record.more_fields == (keep && want.fields.size() > kKeptFields));
      std::size_t used = 0;
      for (std::size_t k = 0; k < kept_fields; ++k) {
        const Field& field = block.fields[record.first_field + k];
        std::size_t room = std::min(kTextBytesChecked, kKeptBytes - used);
        std::string want_field = stored_text(want.fields[k], encoding, room, &cut);
        used += want_field.size();
        FUZZ_CHECK(field.cut == cut);
        FUZZ_CHECK(std::string_view(reinterpret_cast<const char*>(block.bytes + field.offset),
                                    field.length) == want_field);
      }
      RecordAnswer answer{};
      vek_check(data, reinterpret_cast<const char*>(text), record.length, &answer.answer);
      vek_date(data, reinterpret_cast<const char*>(text), record.length, &answer.dating);
      rows.size = 0;
      RowColumns columns{true, false, mask, 0, kNoColumn, nullptr};
      FUZZ_CHECK(append_row(&rows, format, columns, "fuzz", record, text, answer));
      std::string_view row(rows.data, rows.size);
      FUZZ_CHECK(!row.empty() && row.back() == '\n');
      FUZZ_CHECK(valid_utf8(row));
      FUZZ_CHECK(free_of_controls(row, format));
      bool fields = answer.answer.verdict != VEK_MALFORMED;
      if (mask && format == Format::jsonl) {
        // The input and number as --mask shows them, and no fields.
        FUZZ_CHECK(masked(json_text(row, "\"input\":\"")));
        FUZZ_CHECK(fields ? masked(json_text(row, "\"number\":\""))
                          : row.find("\"number\":null,") != std::string_view::npos);
        FUZZ_CHECK(row.find("\"area\":null,\"group\":null,\"serial\":null,") !=
                   std::string_view::npos);
      } else if (mask) {
        std::vector<std::string_view> first = first_fields(row, format == Format::tsv ? '\t' : ',');
        FUZZ_CHECK(masked(first[2]) && (fields ? masked(first[3]) : first[3].empty()));
      }
      if (format == Format::jsonl) {
        std::size_t at = 0;
        FUZZ_CHECK(json_value(row, &at) && at == row.size() - 1);
      } else if (format == Format::tsv) {
        // A row is one line, of fifteen columns: the file, then vekscan's own.
        FUZZ_CHECK(row.find('\n') == row.size() - 1);
        FUZZ_CHECK(std::count(row.begin(), row.end(), '\t') == 14);
      }
    });
  }
  FUZZ_CHECK(seen == expected.size());
  FUZZ_CHECK(file.read_error == 0);
  std::fclose(stream);
  free_rows(&rows);
  return 0;
}
