// The readers' count of records with bytes that are not UTF-8, on bytes
// handed over a few at a time: a character cut by a read's end is no such
// byte, one cut by a record's or a field's end is.

#include "records/input.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace {

struct Source {
  std::string_view bytes;
  std::size_t at;
  std::size_t chunk;
};

std::size_t read_source(void* context, unsigned char* buf, std::size_t size, int*) {
  Source* source = static_cast<Source*>(context);
  std::size_t got = std::min({size, source->chunk, source->bytes.size() - source->at});
  std::memcpy(buf, source->bytes.data() + source->at, got);
  source->at += got;
  return got;
}

// The records of input with such bytes, read chunk bytes a read: as CSV
// with a header when csv, else as lines.
std::size_t not_utf8(std::string_view input, bool csv, std::size_t chunk) {
  Source source{input, 0, chunk};
  auto file = std::make_unique<InputFile>();
  auto block = std::make_unique<Block>();
  ReadOptions options;
  options.most_records = 3;
  start_input(file.get(), ByteSource{read_source, &source}, options, "test");
  std::size_t count = 0;
  while (csv ? read_csv_block(file.get(), CsvColumn{0}, block.get())
             : read_line_block(file.get(), block.get())) {
    count += not_utf8_records(*block);
  }
  return count;
}

TEST(VekscanNotUtf8, CountedWhereverAReadEnds) {
  struct Case {
    const char* what;
    std::string input;
    bool csv;
    std::size_t records;
  };
  const Case cases[] = {
      {"UTF-8 of two, three and four bytes", "\xc3\xa9\n\xe2\x82\xac\n\xf0\x9f\x98\x80\n", false, 0},
      {"each kind of bad byte, a line each",
       "\xff\n\xc0\x80\n\xed\xa0\x80\n\xe2\x82\n\x80\n\xf4\x90\x80\x80\n", false, 6},
      {"two in a line are one record", "x\xff\xfe x \xff\nok\n", false, 1},
      {"a last line cut in a character", "ok\n\xe2\x82", false, 1},
      {"CSV: the header is no record", "n\xff,ssn\n1,2\n", true, 0},
      {"CSV: a bad header, then a bad record", "n\xff,ssn\n1,2\n3,\xff\n", true, 1},
      {"CSV: UTF-8 in every field", "a,b\n\xc3\xa9,\xe2\x82\xac\n\"\xf0\x9f\x98\x80\",x\n", true, 0},
      {"CSV: a field that is not checked", "a,b\n1,\xe9\n2,ok\n3,\xc3\xa9\n", true, 1},
      {"CSV: a character cut by a field's end or a quote", "a\n\xc3,\xa9\n\"\xc3\"\n\xc3\xa9\n",
       true, 2},
      {"CSV: a quoted line end inside the record", "a\n\"x\n\xff\"\nok\n", true, 1},
      {"CSV: a character cut by the input's end", "a\nok\n\xf0\x9f\x98", true, 1},
      {"CSV: a bad header, then UTF-8 across reads", "\xff\n\xf0\x9f\x98\x80\n", true, 0},
  };
  for (const Case& c : cases) {
    for (std::size_t chunk : {1, 2, 3, 5, 64}) {
      EXPECT_EQ(not_utf8(c.input, c.csv, chunk), c.records) << c.what << ", " << chunk;
    }
  }
}

}  // namespace
