// vekscan's readers on bytes handed over a few at a time, in blocks of a
// few records: the delimiter, the encodings, the byte order mark, the
// header's names and --keep's fields, wherever a read or a block ends.

#include "records/input.h"
#include "records/shown_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The input, handed out at most chunk bytes a read; its end a read cut
// short by a signal when cut_at_end.
struct Source {
  // A view, not a copy: the text given to open_source must outlive the reading.
  std::string_view bytes;
  std::size_t at;
  std::size_t chunk;
  bool cut_at_end;
};

// Hands out the least of the room in buf, the chunk and what is left, and 0 once all is read. The
// error is set only with that empty read, so every byte reaches the reader before the cut does.
std::size_t read_source(void* context, unsigned char* buf, std::size_t size, int* error) {
  Source* source = static_cast<Source*>(context);
  std::size_t got = std::min({size, source->chunk, source->bytes.size() - source->at});
  std::memcpy(buf, source->bytes.data() + source->at, got);
  source->at += got;
  if (got == 0 && source->cut_at_end) *error = EINTR;
  return got;
}

// The cases fill this by position, as in {',', Encoding::latin1}, so the delimiter and the
// encoding must stay the first two fields.
struct Setting {
  char delimiter = ',';
  Encoding encoding = Encoding::utf8;
  bool keep = false;
  bool header = false;    // the first CSV record is a header, not read as a record
  std::size_t chunk = 1;  // a byte a read, unless more
  // So few that an input of three records already crosses from one block into the next.
  std::size_t most_records = 2;
  bool cut_at_end = false;
};

// A file being read, with its source.
struct Opened {
  // The reader keeps a pointer to source, so the two live in one object that must stay where it
  // is.
  Source source;
  InputFile file;
};

// Returns the pair on the heap, so that the address of source handed to start_input stays good
// after the return.
std::unique_ptr<Opened> open_source(std::string_view input, const Setting& setting) {
  auto opened = std::make_unique<Opened>();
  opened->source = Source{input, 0, setting.chunk, setting.cut_at_end};
  ReadOptions options;
  options.delimiter = setting.delimiter;
  options.encoding = setting.encoding;
  options.keep = setting.keep;
  options.header = setting.header;
  options.most_records = setting.most_records;
  start_input(&opened->file, ByteSource{read_source, &opened->source}, options, "test");
  return opened;
}

// One record as the tests compare it, copied out of its block.
struct Got {
  std::uint64_t line;
  std::string text;
  bool cut;
  std::vector<std::string> fields;  // with --keep; a cut one ends in "..."
  bool more_fields;
};

// Lets EXPECT_EQ compare whole vectors of records, so a missing or extra record fails as well as a
// wrong one.
bool operator==(const Got& a, const Got& b) {
  return a.line == b.line && a.text == b.text && a.cut == b.cut && a.fields == b.fields &&
         a.more_fields == b.more_fields;
}

// What gtest prints when a comparison fails: a cut text ends in "...", and a "+" before the last
// bracket says there were more fields than were kept.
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
    // The same column value picks the reader: kNoColumn has no CSV field to look for, so the input
    // is read as lines.
    bool any = column == kNoColumn ? read_line_block(&file->file, block.get())
                                   : read_csv_block(&file->file, CsvColumn{column}, block.get());
    if (!any) break;
    EXPECT_LE(block->count, setting.most_records);
    EXPECT_EQ(block->column, column);
    // The text and the fields lie in the block, which the next read fills again, so they are
    // copied into strings here.
    for_each_record(*block, [&](const Record& r, const unsigned char* text) {
      Got g{r.line, std::string(reinterpret_cast<const char*>(text), r.length), r.cut, {},
            r.more_fields};
      for (std::size_t k = 0; k < r.field_count; ++k) {
        // The fields of all the block's records share one array; first_field is where this
        // record's begin, and each offset counts from the start of block->bytes.
        const Field& f = block->fields[r.first_field + k];
        g.fields.emplace_back(reinterpret_cast<const char*>(block->bytes + f.offset), f.length);
        // Marks the cut inside the string, so a field that was left out whole shows as just "...".
        if (f.cut) g.fields.back() += "...";
      }
      got.push_back(g);
    });
  }
  return got;
}

// An input, how to read it and the records it must give; column is the CSV field checked, from 0,
// or kNoColumn for lines.
struct ReadCase {
  const char* name;
  std::string input;
  Setting setting;
  std::size_t column;
  std::vector<Got> want;
};

const std::string kE9 = "\xC3\xA9";      // é
// The euro sign, three bytes in UTF-8 but the single byte 0x80 in cp1252.
const std::string kEuro = "\xE2\x82\xAC";
const std::string kNone = "\xEF\xBF\xBD";  // U+FFFD

// Read a byte at a time in blocks of two records, unless a case says otherwise, so marks, quotes
// and line ends are split between reads.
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
      {"cp1252: 0x9F, then 0xA0 and 0xFF as Latin-1's", "\x9F\xA0\xFF\n", cp1252, 0,
       {{1, "\xC5\xB8\xC2\xA0\xC3\xBF", false, {}, false}}},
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
  // As long as a kept field may be: one more byte and it is cut.
  const std::string f256(256, 'f');
  std::string wide, many;
  std::vector<std::string> wide_fields, many_fields;
  // Ten fields of 256 bytes come to 2560. The first eight use up the 2048, so the last two are
  // expected empty and marked as cut.
  for (int k = 0; k < 10; ++k) {
    wide.append(k > 0 ? "," : "").append(f256);
    // 2048 bytes in all: eight fields whole, then none left.
    wide_fields.push_back(k < 8 ? f256 : "...");
  }
  // Two fields more than are kept, each holding its own index, so a field in the wrong place would
  // show. Only the first kKeptFields are expected back.
  for (std::size_t k = 0; k < kKeptFields + 2; ++k) {
    many.append(k > 0 ? "," : "").append(std::to_string(k));
    if (k < kKeptFields) many_fields.push_back(std::to_string(k));
  }
  // The checked text does not depend on the kept fields. Column 9 comes back whole although its
  // kept copy is empty, and column kKeptFields + 1 is read although it is not kept at all. With
  // the encoding left as UTF-8, a kept 0xE9 stays the byte it was; only under Latin-1 does it
  // become two.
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
  // The bound on records no longer ends a block early, so the room for bytes and fields has to.
  keep.most_records = kBlockRecords;
  std::string rows;
  // A row is 2569 bytes and its line end, so reads of 4096 end at a different place in the rows
  // each time.
  for (int k = 0; k < 200; ++k) rows += wide + "\n";
  std::vector<Got> got = read_all(rows, keep, 0);
  ASSERT_EQ(got.size(), 200U);
  // The last row must be as complete as the first, which shows that no earlier block ran short of
  // room.
  EXPECT_EQ(got[199], (Got{200, f256, false, wide_fields, false}));
}

// Each case at reads of a few bytes, which end anywhere in a line end or a
// character, and at whole chunks.
void expect_reads_at_any_chunk(const ReadCase& c) {
  // Takes the place of the case's own chunk. At 1, each CR LF, byte order mark and longer
  // character is split between reads; 4096 holds any of these short inputs whole.
  for (std::size_t size : {1, 2, 3, 5, 4096}) {
    Setting setting = c.setting;
    setting.chunk = size;
    EXPECT_EQ(read_all(c.input, setting, c.column), c.want) << c.name << ", " << size << " a read";
  }
}

// An expected record without kept fields, for tests that leave keep off.
Got line(std::uint64_t number, const std::string& text, bool cut = false) {
  return Got{number, text, cut, {}, false};
}

// A CR ends a line by itself, yet CR LF is one end and not two. The reader can't know which it has
// when a read stops right after the CR, so each case runs at several read sizes. Inside CSV quotes
// a CR is part of the text.
TEST(VekscanInput, ACarriageReturnAloneEndsALine) {
  const Setting latin1{',', Encoding::latin1};
  const ReadCase cases[] = {
      {"lines: CR, CR LF, LF, and a CR before a last line", "1\r2\r\n3\n\r4", {}, kNoColumn,
       {line(1, "1"), line(2, "2"), line(3, "3"), line(4, ""), line(5, "4")}},
      {"lines: CR before CR LF is an empty line", "1\r\r\n2", {}, kNoColumn,
       {line(1, "1"), line(2, ""), line(3, "2")}},
      {"lines: a CR last", "1\r", {}, kNoColumn, {line(1, "1")}},
      {"lines: CRs only", "\r\r", {}, kNoColumn, {line(1, ""), line(2, "")}},
      {"lines: a byte order mark, then CR line ends", "\xEF\xBB\xBF" "1\r2\r", {}, kNoColumn,
       {line(1, "1"), line(2, "2")}},
      {"lines in Latin-1", "\xE9\r\xE9\r\n\xE9", latin1, kNoColumn,
       {line(1, kE9), line(2, kE9), line(3, kE9)}},
      {"CSV: a CR alone ends a record, inside quotes it is text", "a,1\rb,2\r\n\"3\r4\",5\r", {}, 0,
       {line(1, "a"), line(2, "b"), line(3, "3\r4")}},
      {"CSV: the old spreadsheet's export", "name,ssn\rann,001-08-1234\rbob,078-05-1120\r", {}, 1,
       {line(1, "ssn"), line(2, "001-08-1234"), line(3, "078-05-1120")}},
      {"CSV: a CR after a closing quote", "\"1\"\r\"2\"", {}, 0, {line(1, "1"), line(2, "2")}},
  };
  for (const ReadCase& c : cases) expect_reads_at_any_chunk(c);
  // A block that ends at a CR, and a line longer than a block read past up
  // to a CR alone or a CR LF, where a read may end between the two.
  const std::vector<Got> long_then_two = {line(1, std::string(kTextBytesChecked, '7'), true),
                                          line(2, "2"), line(3, "3")};
  // With kBlockBytes - 1 sevens the CR is byte number kBlockBytes, and an LF would be the next
  // one. With kBlockBytes + 10 the line end comes only after more than a block of text.
  for (std::size_t length : {kBlockBytes - 1, kBlockBytes + 10}) {
    for (const char* end : {"\r", "\r\n"}) {
      for (std::size_t size : {std::size_t{11}, kBlockBytes}) {
        Setting setting;
        setting.chunk = size;
        EXPECT_EQ(read_all(std::string(length, '7') + end + "2\r3", setting, kNoColumn),
                  long_then_two)
            << length << " bytes, " << size << " a read, " << (end[1] != '\0' ? "CR LF" : "CR");
      }
    }
  }
}

// text as UTF-16 bytes, little- or big-endian.
std::string utf16(const std::u16string& text, bool le = true) {
  std::string bytes;
  for (char16_t unit : text) {
    char low = static_cast<char>(unit & 0xFF);
    char high = static_cast<char>(unit >> 8);
    bytes += le ? std::string{low, high} : std::string{high, low};
  }
  return bytes;
}

TEST(VekscanInput, ReadsUtf16AsUtf8) {
  const std::string le_mark = "\xFF\xFE";
  const std::string be_mark = "\xFE\xFF";
  // utf16 takes its byte order from a mark and is little-endian without one; the other two fix the
  // order. A Setting left at UTF-8 also turns to UTF-16 when the input starts with such a mark,
  // but Latin-1 does not.
  Setting utf16_any, utf16le, utf16be, latin1{',', Encoding::latin1};
  utf16_any.encoding = Encoding::utf16;
  utf16le.encoding = Encoding::utf16le;
  utf16be.encoding = Encoding::utf16be;
  Setting with_header;
  with_header.header = true;
  const std::string smile = "\xF0\x9F\x98\x80";  // U+1F600, two UTF-16 units
  const std::u16string lone_high(1, static_cast<char16_t>(0xD83D));
  const std::u16string lone_low(1, static_cast<char16_t>(0xDE00));
  // A high half followed by "a" gives U+FFFD and keeps the "a". In the same case the last line is
  // a high half and then a single byte, which gives two U+FFFD. The bound again counts UTF-8: 130
  // characters of two bytes would be 260, so 128 are kept and the line is marked as cut.
  const ReadCase cases[] = {
      {"LE after its mark, in lines", le_mark + utf16(u"ssn\r\n1\r2\n\u00E9\u20AC"), {}, kNoColumn,
       {line(1, "ssn"), line(2, "1"), line(3, "2"), line(4, kE9 + kEuro)}},
      {"BE after its mark", be_mark + utf16(u"1\n2", false), {}, kNoColumn,
       {line(1, "1"), line(2, "2")}},
      {"CSV with a header, LE", le_mark + utf16(u"id,ssn\r\n7,\"1,2\"\r\n"), with_header, 1,
       {line(2, "1,2")}},
      {"CSV, BE, a quoted line end", be_mark + utf16(u"\"a\nb\",c\n", false), {}, 0,
       {line(1, "a\nb")}},
      {"utf16 without a mark is LE", utf16(u"1\n2"), utf16_any, kNoColumn,
       {line(1, "1"), line(2, "2")}},
      {"utf16 with a BE mark", be_mark + utf16(u"1", false), utf16_any, kNoColumn, {line(1, "1")}},
      {"utf16be without a mark", utf16(u"1\n", false), utf16be, kNoColumn, {line(1, "1")}},
      {"utf16le: its mark skipped", le_mark + utf16(u"1"), utf16le, kNoColumn, {line(1, "1")}},
      {"a character of two units", le_mark + utf16(u"\U0001F600\n"), {}, kNoColumn,
       {line(1, smile)}},
      {"halves alone, and an odd last byte, are U+FFFD",
       le_mark + utf16(lone_high + u"a\n" + lone_low + u"\n" + lone_high) + "1", {}, kNoColumn,
       {line(1, kNone + "a"), line(2, kNone), line(3, kNone + kNone)}},
      {"a mark alone", le_mark, {}, kNoColumn, {}},
      {"past 256 bytes, cut at a whole character", le_mark + utf16(std::u16string(130, u'\u00E9')),
       {}, kNoColumn,
       {line(1, [] { std::string s; for (int k = 0; k < 128; ++k) s += kE9; return s; }(), true)}},
      {"Latin-1 takes the mark as text", le_mark + "1", latin1, kNoColumn,
       {line(1, "\xC3\xBF\xC3\xBE" "1")}},
      {"UTF-8 that starts as no mark", "\xFF" "A\n", {}, kNoColumn, {line(1, "\xFF" "A")}},
      {"one byte", "1", {}, kNoColumn, {line(1, "1")}},
      // Its first characters, looked at for a mark, come before the rest.
      {"utf16 without a mark, read whole", utf16(u"1\n2\n3\n"), utf16_any, kNoColumn,
       {line(1, "1"), line(2, "2"), line(3, "3")}},
  };
  for (const ReadCase& c : cases) expect_reads_at_any_chunk(c);
  // A header's name found in UTF-16.
  const std::string header_bytes = le_mark + utf16(u"id,SSN\n");
  auto file = open_source(header_bytes, Setting{});
  auto header = std::make_unique<CsvHeader>();
  // Starts as not found, so the index of 1 below can only come from the search.
  CsvColumn column{kNoColumn};
  const char* missing = nullptr;
  EXPECT_TRUE(read_csv_header(&file->file, "ssn", nullptr, &column, header.get(), &missing));
  EXPECT_EQ(column.index, 1U);
}

// A read cut short by a signal: the record it was in is dropped, unless its
// line end had been read.
TEST(VekscanInput, ARecordCutShortIsDropped) {
  // The source reports EINTR after its last byte, so the reader cannot take the end of the bytes
  // for the end of the input. Text still waiting for its line end may be half a number and must
  // not come back as a record.
  Setting cut;
  cut.cut_at_end = true;
  Setting cut_latin1 = cut;
  cut_latin1.encoding = Encoding::latin1;
  Setting cut_utf16 = cut;
  cut_utf16.encoding = Encoding::utf16;
  // A last CR is enough to keep "2", though an LF might have followed. In the quoted case the CR
  // is text and the quote is still open, so the record is dropped.
  const ReadCase cases[] = {
      {"lines: the last without its line end", "1\n2", cut, kNoColumn, {line(1, "1")}},
      {"lines: a CR alone ended it", "1\n2\r", cut, kNoColumn, {line(1, "1"), line(2, "2")}},
      {"lines: CR LF", "1\r\n2\r\n", cut, kNoColumn, {line(1, "1"), line(2, "2")}},
      {"lines in Latin-1", "1\r2", cut_latin1, kNoColumn, {line(1, "1")}},
      {"lines in UTF-16", utf16(u"1\r2"), cut_utf16, kNoColumn, {line(1, "1")}},
      {"CSV: the last without its line end", "1\n2", cut, 0, {line(1, "1")}},
      {"CSV: a CR alone ended it", "1\n2\r", cut, 0, {line(1, "1"), line(2, "2")}},
      {"CSV: inside quotes, a CR is no end", "1\n\"2\r", cut, 0, {line(1, "1")}},
  };
  for (const ReadCase& c : cases) expect_reads_at_any_chunk(c);
}

// A header line, the name asked for and the index it must be found at.
struct HeaderCase {
  const char* name;
  std::string header;
  const char* column;
  std::size_t index;  // kNoColumn: not found
  Encoding encoding;
};

TEST(VekscanInput, FindsAColumnByName) {
  // A name that matches exactly wins over an earlier one that matches loosely: "ssn" takes index 1
  // of "SSN,ssn". A loose match ignores ASCII case and the spaces around either name, but not
  // those inside, and the first one wins. É and é stay different, since only ASCII letters are
  // folded.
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
    // Holds kNoColumn from the start, so a failed search must not leave some other index behind.
    CsvColumn column{kNoColumn};
    const char* missing = nullptr;
    bool found = read_csv_header(&file->file, c.column, nullptr, &column, header.get(), &missing);
    EXPECT_EQ(found, c.index != kNoColumn) << c.name;
    EXPECT_EQ(column.index, c.index) << c.name;
    if (!found) {
      // On failure, missing gives the name as it was asked for, with its case and spaces
      // unchanged.
      EXPECT_STREQ(missing, c.column) << c.name;
    }
  }
}

// size is the whole output buffer, the ending zero byte included.
struct NamesCase {
  const char* name;
  std::string header;
  std::size_t size;
  std::string shown;
};

// header_names joins the names with ", " and must stay within the buffer. Control bytes and bytes
// that are not UTF-8 come out as \xHH, and "..." stands for whatever was left out.
TEST(VekscanInput, ShowsTheHeadersNamesSafelyAndBounded) {
  const std::string long_name(100, 'n');
  std::string many;
  // A hundred names, c0 to c99, far more than 40 bytes can show.
  for (int k = 0; k < 100; ++k) many.append(k > 0 ? ",c" : "c").append(std::to_string(k));
  // Room for ", ..." is kept before a name is added. In 40 bytes, c0 to c8 take 34, the ", ..."
  // makes 39 and the zero byte 40, so c9 has no place. C2 9B and C2 9F are control characters in
  // UTF-8 and are shown as bytes; C2 A0 is past them and is kept.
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
      {"the last C1 control, and the character after it", "\xC2\x9F,\xC2\xA0\n", 512,
       "\\xC2\\x9F, \xC2\xA0"},
      // 64 names of "x" fill 190 bytes: ", ..." after the 64th does not fit.
      {"more fields than are kept, and room for all but what says so", [] {
         // kKeptFields + 1 names, and an empty one after the last comma.
         std::string wide;
         for (std::size_t k = 0; k <= kKeptFields; ++k) wide += "x,";
         return wide + "\n";
       }(), 193, [] {
         // One name fewer than are kept: 63 names take 187 bytes, and ", ..." with the zero byte
         // makes exactly 193.
         std::string shown = "x";
         for (std::size_t k = 1; k + 1 < kKeptFields; ++k) shown += ", x";
         return shown + ", ...";
       }()},
  };
  for (const NamesCase& c : cases) {
    auto file = open_source(c.header, Setting{});
    auto header = std::make_unique<CsvHeader>();
    // With no name to look for, the header is read only for its names, and the column plays no
    // part in what is checked.
    CsvColumn column{0};
    const char* missing = nullptr;
    read_csv_header(&file->file, nullptr, nullptr, &column, header.get(), &missing);
    // Allocated at exactly the size passed on, so the buffer has no slack beyond what header_names
    // is told.
    std::vector<char> out(c.size);
    header_names(*header, out.data(), out.size());
    EXPECT_EQ(std::string(out.data()), c.shown) << c.name;
    // A length below the size means that the zero byte fitted too.
    EXPECT_LT(std::strlen(out.data()), c.size) << c.name;
  }
  // More fields than are kept end in "...".
  std::string wide;
  // There is no line end here, so the header is ended by the end of the input.
  for (std::size_t k = 0; k <= kKeptFields; ++k) wide += "x,";
  auto file = open_source(wide, Setting{});
  auto header = std::make_unique<CsvHeader>();
  CsvColumn column{0};
  const char* missing = nullptr;
  read_csv_header(&file->file, nullptr, nullptr, &column, header.get(), &missing);
  // Far more room than the names need, so the "..." can only come from the limit on kept fields.
  char out[4096];
  header_names(*header, out, sizeof out);
  std::string shown(out);
  // The last nine characters: two names, then the sign that more followed.
  EXPECT_EQ(shown.substr(shown.size() - 9), "x, x, ...");
}

}  // namespace
