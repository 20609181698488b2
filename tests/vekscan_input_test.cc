// vekscan's readers on bytes handed over a few at a time, in blocks of a
// few records: the delimiter, the encodings, the byte order mark, the
// header's names and --keep's fields, wherever a read or a block ends.

#include "vekscan/input.h"
#include "vekscan/shown_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The input, handed out at most chunk bytes a read.
std::string_view source;
std::size_t source_at;
std::size_t chunk;

std::size_t read_source(std::FILE*, unsigned char* buf, std::size_t size, int*) {
  std::size_t got = std::min({size, chunk, source.size() - source_at});
  std::memcpy(buf, source.data() + source_at, got);
  source_at += got;
  return got;
}

struct Setting {
  char delimiter = ',';
  Encoding encoding = Encoding::utf8;
  bool keep = false;
  bool header = false;    // the first CSV record is a header, not read as a record
  std::size_t chunk = 1;  // a byte a read, unless more
  std::size_t most_records = 2;
};

std::unique_ptr<InputFile> open_source(std::string_view input, const Setting& setting) {
  source = input;
  source_at = 0;
  chunk = setting.chunk;
  auto file = std::make_unique<InputFile>();
  start_input(file.get(), nullptr, "test");
  file->read = read_source;
  file->delimiter = setting.delimiter;
  file->encoding = setting.encoding;
  file->keep = setting.keep;
  file->header = setting.header;
  file->most_records = setting.most_records;
  return file;
}

struct Got {
  std::uint64_t line;
  std::string text;
  bool cut;
  std::vector<std::string> fields;  // with --keep; a cut one ends in "..."
  bool more_fields;
};

bool operator==(const Got& a, const Got& b) {
  return a.line == b.line && a.text == b.text && a.cut == b.cut && a.fields == b.fields &&
         a.more_fields == b.more_fields;
}

std::ostream& operator<<(std::ostream& out, const Got& g) {
  out << g.line << ":" << g.text << (g.cut ? "..." : "") << " [";
  for (const std::string& f : g.fields) out << f << "|";
  return out << (g.more_fields ? "+" : "") << "]";
}

// Every record of the input: CSV with column, or lines when column is kNoColumn.
std::vector<Got> read_all(std::string_view input, const Setting& setting, std::size_t column) {
  auto file = open_source(input, setting);
  auto block = std::make_unique<Block>();
  std::vector<Got> got;
  for (;;) {
    bool any = column == kNoColumn ? read_line_block(file.get(), block.get())
                                   : read_csv_block(file.get(), CsvColumn{column}, block.get());
    if (!any) break;
    EXPECT_LE(block->count, setting.most_records);
    EXPECT_EQ(block->column, column);
    for_each_record(*block, [&](const Record& r, const unsigned char* text) {
      Got g{r.line, std::string(reinterpret_cast<const char*>(text), r.length), r.cut, {},
            r.more_fields};
      for (std::size_t k = 0; k < r.field_count; ++k) {
        const Field& f = block->fields[r.first_field + k];
        g.fields.emplace_back(reinterpret_cast<const char*>(block->bytes + f.offset), f.length);
        if (f.cut) g.fields.back() += "...";
      }
      got.push_back(g);
    });
  }
  return got;
}

struct ReadCase {
  const char* name;
  std::string input;
  Setting setting;
  std::size_t column;
  std::vector<Got> want;
};

const std::string kE9 = "\xC3\xA9";      // é
const std::string kEuro = "\xE2\x82\xAC";
const std::string kNone = "\xEF\xBF\xBD";  // U+FFFD

TEST(VekscanInput, DelimitersEncodingsAndTheByteOrderMark) {
  const Setting semicolon{';'}, tab{'\t'}, bar{'|'};
  const Setting latin1{',', Encoding::latin1}, cp1252{',', Encoding::cp1252};
  Setting with_header;
  with_header.header = true;
  const ReadCase cases[] = {
      {"; with a quoted field holding ; and a quote", "a;\"1;2\"\"3\";c\nb;x,y\n", semicolon, 1,
       {{1, "1;2\"3", false, {}, false}, {2, "x,y", false, {}, false}}},
      {"tab, quoted across a line end", "\"a\tb\"\t\"12\n3\"\nx\t4\n", tab, 1,
       {{1, "12\n3", false, {}, false}, {3, "4", false, {}, false}}},
      {"|, and a comma is text", "1,2|\"|\"\n", bar, 0, {{1, "1,2", false, {}, false}}},
      {"Latin-1 into UTF-8", "caf\xE9,\x80\xFF\n", latin1, 0,
       {{1, "caf" + kE9, false, {}, false}}},
      {"Latin-1 0x80 and 0xFF", "caf\xE9,\x80\xFF\n", latin1, 1,
       {{1, "\xC2\x80\xC3\xBF", false, {}, false}}},
      {"cp1252: the euro, and the five bytes that stand for nothing", "\x80\x81\x8D\x8F\x90\x9D\xE9\n",
       cp1252, 0, {{1, kEuro + kNone + kNone + kNone + kNone + kNone + kE9, false, {}, false}}},
      {"Latin-1 growing to 256 bytes is whole", std::string(128, '\xE9'), latin1, 0,
       {{1, [] { std::string s; for (int k = 0; k < 128; ++k) s += kE9; return s; }(), false, {},
         false}}},
      {"Latin-1 past 256 bytes is cut at a whole character", std::string("1").append(128, '\xE9'), latin1,
       0, {{1, [] { std::string s = "1"; for (int k = 0; k < 127; ++k) s += kE9; return s; }(),
            true, {}, false}}},
      {"cp1252 past 256 bytes", std::string(86, '\x80'), cp1252, 0,
       {{1, [] { std::string s; for (int k = 0; k < 85; ++k) s += kEuro; return s; }(), true, {},
         false}}},
      {"lines in Latin-1, CR LF and a last line without one", "caf\xE9\r\n\nx\r", latin1, kNoColumn,
       {{1, "caf" + kE9, false, {}, false}, {2, "", false, {}, false}, {3, "x", false, {}, false}}},
      {"lines: a byte order mark read a byte at a time", "\xEF\xBB\xBF" "1\n2\n", {}, kNoColumn,
       {{1, "1", false, {}, false}, {2, "2", false, {}, false}}},
      {"lines: a byte order mark only at the start", "1\n\xEF\xBB\xBF" "2\n", {}, kNoColumn,
       {{1, "1", false, {}, false}, {2, "\xEF\xBB\xBF" "2", false, {}, false}}},
      {"lines: a byte order mark and nothing else", "\xEF\xBB\xBF", {}, kNoColumn, {}},
      {"lines: the start of a byte order mark is text", "\xEF\xBB", {}, kNoColumn,
       {{1, "\xEF\xBB", false, {}, false}}},
      {"lines in Latin-1: the mark is skipped before the text is read",
       "\xEF\xBB\xBF\xE9", latin1, kNoColumn, {{1, kE9, false, {}, false}}},
      {"CSV: a byte order mark read a byte at a time", "\xEF\xBB\xBF\"1\",2\n", {}, 0,
       {{1, "1", false, {}, false}}},
      {"CSV: a header of two lines is no record", "\"a\nb\",c\n1,2\n", with_header, 1,
       {{3, "2", false, {}, false}}},
  };
  for (const ReadCase& c : cases) {
    EXPECT_EQ(read_all(c.input, c.setting, c.column), c.want) << c.name;
  }
}

TEST(VekscanInput, KeepsEachRecordsFieldsWithinItsBounds) {
  Setting keep;
  keep.keep = true;
  Setting keep_latin1 = keep;
  keep_latin1.encoding = Encoding::latin1;
  Setting keep_bar = keep;
  keep_bar.delimiter = '|';
  const std::string f256(256, 'f');
  std::string wide, many;
  std::vector<std::string> wide_fields, many_fields;
  for (int k = 0; k < 10; ++k) {
    wide.append(k > 0 ? "," : "").append(f256);
    // 2048 bytes in all: eight fields whole, then none left.
    wide_fields.push_back(k < 8 ? f256 : "...");
  }
  for (std::size_t k = 0; k < kKeptFields + 2; ++k) {
    many.append(k > 0 ? "," : "").append(std::to_string(k));
    if (k < kKeptFields) many_fields.push_back(std::to_string(k));
  }
  const ReadCase cases[] = {
      {"fields unquoted, across blocks of two records",
       "1,\"a,b\",,\"x\"\"y\"\n2,c\r\n3\n", keep, 0,
       {{1, "1", false, {"1", "a,b", "", "x\"y"}, false},
        {2, "2", false, {"2", "c"}, false},
        {3, "3", false, {"3"}, false}}},
      {"with | and Latin-1", "caf\xE9|\"1|2\"\n", keep_bar, 1,
       {{1, "1|2", false, {"caf\xE9", "1|2"}, false}}},
      {"as UTF-8", "caf\xE9,1\n", keep_latin1, 1, {{1, "1", false, {"caf" + kE9, "1"}, false}}},
      {"a field past 256 bytes is cut", std::string("1,").append(f256).append("x\n"), keep, 0,
       {{1, "1", false, {"1", f256 + "..."}, false}}},
      {"past 2048 bytes, the fields are empty and cut", wide + "\n", keep, 9,
       {{1, f256, false, wide_fields, false}}},
      {"past 64 fields, the rest are not kept", many + "\n", keep, kKeptFields + 1,
       {{1, std::to_string(kKeptFields + 1), false, many_fields, true}}},
      {"an empty line is one empty field", "\n", keep, 0, {{1, "", false, {""}, false}}},
  };
  for (const ReadCase& c : cases) {
    EXPECT_EQ(read_all(c.input, c.setting, c.column), c.want) << c.name;
  }
  // Blocks of many records: each stops while it has room for the worst.
  keep.chunk = 4096;
  keep.most_records = kBlockRecords;
  std::string rows;
  for (int k = 0; k < 200; ++k) rows += wide + "\n";
  std::vector<Got> got = read_all(rows, keep, 0);
  ASSERT_EQ(got.size(), 200U);
  EXPECT_EQ(got[199], (Got{200, f256, false, wide_fields, false}));
}

struct HeaderCase {
  const char* name;
  std::string header;
  const char* column;
  std::size_t index;  // kNoColumn: not found
  Encoding encoding;
};

TEST(VekscanInput, FindsAColumnByName) {
  const HeaderCase cases[] = {
      {"exactly", "id,name,ssn\n", "ssn", 2, Encoding::utf8},
      {"ignoring case and spaces", "id, SSN \n", "ssn", 1, Encoding::utf8},
      {"the name's own spaces too", "id,ssn\n", " ssn\t", 1, Encoding::utf8},
      {"exact before loose", "SSN,ssn\n", "ssn", 1, Encoding::utf8},
      {"two loose: the first", "Ssn,sSN\n", "ssn", 0, Encoding::utf8},
      {"spaces inside count", "s sn,ss n\n", "S S N", kNoColumn, Encoding::utf8},
      {"a space inside is no space around", "s sn\n", "ssn", kNoColumn, Encoding::utf8},
      {"spaces inside count, matched", "x,S S N\n", "s s n", 1, Encoding::utf8},
      {"not a part of a name", "ssn2,xssn\n", "ssn", kNoColumn, Encoding::utf8},
      {"ASCII case only", "\xC3\x89\n", "\xC3\xA9", kNoColumn, Encoding::utf8},
      {"quoted, with the delimiter", "\"a,b\",c\n", "A,B", 0, Encoding::utf8},
      {"a Latin-1 header, as UTF-8", "id,caf\xE9\n", "caf\xC3\xA9", 1, Encoding::latin1},
      {"after a byte order mark", "\xEF\xBB\xBFssn\n", "ssn", 0, Encoding::utf8},
      {"no header at all", "", "ssn", kNoColumn, Encoding::utf8},
  };
  for (const HeaderCase& c : cases) {
    Setting setting;
    setting.encoding = c.encoding;
    auto file = open_source(c.header, setting);
    auto header = std::make_unique<CsvHeader>();
    CsvColumn column{kNoColumn};
    const char* missing = nullptr;
    bool found = read_csv_header(file.get(), c.column, nullptr, &column, header.get(), &missing);
    EXPECT_EQ(found, c.index != kNoColumn) << c.name;
    EXPECT_EQ(column.index, c.index) << c.name;
    if (!found) {
      EXPECT_STREQ(missing, c.column) << c.name;
    }
  }
}

struct NamesCase {
  const char* name;
  std::string header;
  std::size_t size;
  std::string shown;
};

TEST(VekscanInput, ShowsTheHeadersNamesSafelyAndBounded) {
  const std::string long_name(100, 'n');
  std::string many;
  for (int k = 0; k < 100; ++k) many.append(k > 0 ? ",c" : "c").append(std::to_string(k));
  const NamesCase cases[] = {
      {"as they are", "id, name ,ssn\n", 512, "id,  name , ssn"},
      {"control bytes and bytes that are not UTF-8", "\"a\x01\x1b[1m\",\xFF\x7F,\xC2\x9B\n", 512,
       "a\\x01\\x1B[1m, \\xFF\\x7F, \\xC2\\x9B"},
      {"UTF-8 kept", "caf\xC3\xA9,\xE2\x82\xAC\n", 512, "caf\xC3\xA9, \xE2\x82\xAC"},
      {"a long name cut", long_name + ",x\n", 512,
       std::string(60, 'n') + "..., x"},
      {"an empty header", "\n", 512, ""},
      {"more than fit", many + "\n", 40, "c0, c1, c2, c3, c4, c5, c6, c7, c8, ..."},
      {"a first name that does not fit", long_name + "\n", 8, "..."},
  };
  for (const NamesCase& c : cases) {
    auto file = open_source(c.header, Setting{});
    auto header = std::make_unique<CsvHeader>();
    CsvColumn column{0};
    const char* missing = nullptr;
    read_csv_header(file.get(), nullptr, nullptr, &column, header.get(), &missing);
    std::vector<char> out(c.size);
    header_names(*header, out.data(), out.size());
    EXPECT_EQ(std::string(out.data()), c.shown) << c.name;
    EXPECT_LT(std::strlen(out.data()), c.size) << c.name;
  }
  // More fields than are kept end in "...".
  std::string wide;
  for (std::size_t k = 0; k <= kKeptFields; ++k) wide += "x,";
  auto file = open_source(wide, Setting{});
  auto header = std::make_unique<CsvHeader>();
  CsvColumn column{0};
  const char* missing = nullptr;
  read_csv_header(file.get(), nullptr, nullptr, &column, header.get(), &missing);
  char out[4096];
  header_names(*header, out, sizeof out);
  std::string shown(out);
  EXPECT_EQ(shown.substr(shown.size() - 9), "x, x, ...");
}

}  // namespace
