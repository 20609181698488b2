// vekscan -q's short cuts at their edges: an answer's key against the
// whole check, a common spelling's slot against its fields, the line split
// eight bytes at a time against memchr, and the reader's line count and
// not-UTF-8 look at each place of the runs they take at once.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fixture_data.h"
#include "libvek/answer_keys.h"
#include "number/fields.h"
#include "records/input.h"
#include "scratch_dir.h"
#include "vek/vek.h"

namespace {

vek_data* open_here() {
  char message[256];
  vek_data* data = vek_open("", message, sizeof message);
  EXPECT_NE(data, nullptr) << message;
  return data;
}

std::string number_text(int area, int group, int serial, bool dashed) {
  char text[16];
  std::snprintf(text, sizeof text, dashed ? "%03d-%02d-%04d" : "%03d%02d%04d", area, group,
                serial);
  return text;
}

// Every area and group, with serials at the edges and the pocketbook's own:
// a key, when there is one, stands for vek_check's and vek_date_answer's
// verdict, reasons and today, and a number without one is a serial 0000
// or shares its area and group with a pocketbook number.
void expect_keys_as_checks(const vek_data* data) {
  std::vector<int> listed;  // area * 100 + group of the pocketbook's numbers
  std::vector<int> serials = {0, 1, 2, 9999};  // and their serials
  std::FILE* list = std::fopen("FAKEVEKS.LST", "r");
  ASSERT_NE(list, nullptr);
  char line[256];
  while (std::fgets(line, sizeof line, list) != nullptr) {
    if (std::strlen(line) < 9) continue;
    listed.push_back(std::atoi(std::string(line, 5).c_str()));
    serials.push_back(std::atoi(std::string(line + 5, 4).c_str()));
  }
  std::fclose(list);
  ASSERT_FALSE(listed.empty());
  static AnswerKeys keys;
  fill_answer_keys(data, &keys);
  int keyed = 0;
  for (int area = 0; area < 1000; ++area) {
    for (int group = 0; group < 100; ++group) {
      for (int serial : serials) {
        for (bool dashed : {false, true}) {
          std::string text = number_text(area, group, serial, dashed);
          vek_answer answer;
          vek_check(data, text.data(), text.size(), &answer);
          vek_dating dating;
          vek_date_answer(data, &answer, &dating);
          unsigned key = 0;
          if (!quick_answer_key(keys, text.data(), text.size(), &key)) {
            bool listed_slot = false;
            for (int slot : listed) listed_slot = listed_slot || slot == area * 100 + group;
            ASSERT_TRUE(serial == 0 || listed_slot || (answer.reasons & VEK_POCKETBOOK) != 0)
                << text;
            continue;
          }
          ++keyed;
          ASSERT_LT(key, kAnswerKeys) << text;
          vek_answer quick;
          vek_dating quick_dating;
          key_answer(key, &quick, &quick_dating);
          ASSERT_EQ(quick.verdict, answer.verdict) << text;
          ASSERT_EQ(quick.reasons, answer.reasons) << text;
          ASSERT_EQ(quick_dating.today, dating.today) << text;
          ASSERT_EQ(vek_possible(&quick, &quick_dating), vek_possible(&answer, &dating)) << text;
        }
      }
    }
  }
  // All but the serials 0000 and the few pocketbook slots.
  EXPECT_GT(keyed, 100000 * 2 * (static_cast<int>(serials.size()) - 2));
}

TEST(QuickCount, KeysAnswerAsTheWholeCheckUndated) {
  ScratchDir dir;
  write_fixture();
  vek_data* data = open_here();
  ASSERT_NE(data, nullptr);
  expect_keys_as_checks(data);
  vek_close(data);
}

TEST(QuickCount, KeysAnswerAsTheWholeCheckDated) {
  ScratchDir dir;
  write_dated_fixture();
  vek_data* data = open_here();
  ASSERT_NE(data, nullptr);
  expect_keys_as_checks(data);
  vek_close(data);
}

// Texts that are no common spelling have no key, whatever their digits.
TEST(QuickCount, OtherSpellingsHaveNoKey) {
  ScratchDir dir;
  write_fixture();
  vek_data* data = open_here();
  ASSERT_NE(data, nullptr);
  static AnswerKeys keys;
  fill_answer_keys(data, &keys);
  const std::string texts[] = {"12345678", "1234567890", "123-45-678", "123 45 67890",
                               "123-456-789", "12-345-6789", std::string("123\0" "45-6789", 11),
                               "123-45-678x", "x23456789", "12345678\xb9", "", "-----------"};
  for (const std::string& text : texts) {
    unsigned key;
    EXPECT_FALSE(quick_answer_key(keys, text.data(), text.size(), &key))
        << testing::PrintToString(text);
  }
  vek_close(data);
}

// Each place of both spellings holding each digit and the bytes around the
// digits: the slot is where the fields put the number, and the serial's
// zero is theirs.
TEST(QuickCount, SlotsAreTheFieldsAreaAndGroup) {
  const std::string starts[] = {"123456789", "123-45-6789", "000000000", "999-99-9999",
                                "987650000", "987-65-0000", "000-00-0001"};
  const std::string bytes[] = {"0", "1", "9", "5", "/", ":", std::string(1, '\0'), " ", "-",
                               "\xb0", "\xb9", "\x80", "a"};
  for (const std::string& start : starts) {
    for (std::size_t at = 0; at < start.size(); ++at) {
      for (const std::string& byte : bytes) {
        std::string text = start;
        text[at] = byte[0];
        NumberFields fields{-1, -1, -1};
        bool common = common_spelling_fields(text.data(), text.size(), &fields);
        int slot = -1;
        bool serial_zero = false;
        ASSERT_EQ(common_spelling_slot(text.data(), text.size(), &slot, &serial_zero), common)
            << testing::PrintToString(text);
        if (!common) continue;
        EXPECT_EQ(slot, fields.area * kGroupSlots + fields.group) << text;
        EXPECT_EQ(serial_zero, fields.serial == 0) << text;
      }
    }
  }
}

// A line feed at each place of the first three words, from each start,
// with the bytes a word's test could take for one around it (0x0B, 0x8A,
// 0x09, a NUL, 0xFF), and none at all: as memchr finds it, never past size.
TEST(QuickCount, LineFeedsFoundAsMemchrFindsThem) {
  const unsigned char others[] = {'1', 0x0B, 0x8A, 0x09, 0x00, 0xFF, 0x01};
  for (std::size_t size = 0; size <= 26; ++size) {
    for (std::size_t from = 0; from <= size && from <= 9; ++from) {
      for (std::size_t feed = 0; feed <= size; ++feed) {  // feed == size: none
        for (unsigned char other : others) {
          std::vector<unsigned char> bytes(size + 8, '\n');  // past size: not to be read
          for (std::size_t k = 0; k < size; ++k) bytes[k] = k == feed ? '\n' : other;
          const void* found = std::memchr(bytes.data() + from, '\n', size - from);
          std::size_t want =
              found != nullptr ? static_cast<const unsigned char*>(found) - bytes.data() : size;
          ASSERT_EQ(line_feed_at(bytes.data(), from, size), want)
              << "size " << size << " from " << from << " feed " << feed << " other "
              << int{other};
        }
      }
    }
  }
}

// A source of the bytes in a string.
struct Bytes {
  std::string text;
  std::size_t at;
};

std::size_t read_bytes(void* context, unsigned char* buf, std::size_t size, int*) {
  auto* bytes = static_cast<Bytes*>(context);
  std::size_t n = std::min(size, bytes->text.size() - bytes->at);
  std::memcpy(buf, bytes->text.data() + bytes->at, n);
  bytes->at += n;
  return n;
}

// Each raw block's lines, first line and not-UTF-8 count, read as vekscan
// reads them, most lines a block.
struct ReadLines {
  std::vector<std::size_t> counts;
  std::vector<std::uint64_t> first_lines;
  std::vector<std::size_t> lengths;  // of each line, as for_each_record hands it
  std::size_t not_utf8 = 0;
};

ReadLines read_lines(const std::string& text, std::size_t most) {
  static InputFile input;
  static Block block;
  Bytes bytes{text, 0};
  ReadOptions options;
  options.most_records = most;
  start_input(&input, ByteSource{read_bytes, &bytes}, options, "lines");
  ReadLines read;
  while (read_line_block(&input, &block)) {
    read.counts.push_back(block.count);
    read.first_lines.push_back(block.first_line);
    read.not_utf8 += not_utf8_records(block);
    for_each_record(block, [&](const Record& record, const unsigned char*) {
      read.lengths.push_back(record.length);
    });
  }
  return read;
}

// Lines of ten bytes, with the most a block around each place of the
// count's runs: each block stops at its most-th line feed, the next starts
// with the line after it.
TEST(QuickCount, BlocksStopAtTheirMostLinesAroundEachRun) {
  std::string text;
  const std::size_t lines = 200;
  for (std::size_t k = 0; k < lines; ++k) text += "123456789\n";
  for (std::size_t most = 1; most <= 120; ++most) {
    ReadLines read = read_lines(text, most);
    std::uint64_t line = 1;
    for (std::size_t b = 0; b < read.counts.size(); ++b) {
      ASSERT_EQ(read.first_lines[b], line) << "most " << most;
      ASSERT_EQ(read.counts[b], std::min(most, lines - (line - 1))) << "most " << most;
      line += read.counts[b];
    }
    ASSERT_EQ(line - 1, lines) << "most " << most;
    ASSERT_EQ(read.lengths.size(), lines) << "most " << most;
    for (std::size_t length : read.lengths) ASSERT_EQ(length, 9u) << "most " << most;
  }
}

// Line feeds at each place of a run's end, lines of every length: the
// block's count is its lines, the last without a line feed too.
TEST(QuickCount, LinesCountedAtEachPlaceOfARun) {
  for (std::size_t length = 0; length <= 40; ++length) {
    for (std::size_t lead = 240; lead <= 270; ++lead) {
      std::string text(lead, 'x');
      text += '\n';
      std::size_t want = 1;
      while (text.size() < 1200) {
        text += std::string(length, '7') + '\n';
        ++want;
      }
      text += "last";
      ++want;
      ReadLines read = read_lines(text, kBlockRecords);
      std::size_t got = 0;
      for (std::size_t count : read.counts) got += count;
      ASSERT_EQ(got, want) << "length " << length << " lead " << lead;
      ASSERT_EQ(read.lengths.size(), want) << "length " << length << " lead " << lead;
    }
  }
}

// One byte of 0x80 and above at each place of a block, its last too, alone
// or in a character: counted once when it is no UTF-8, never when it is.
TEST(QuickCount, NotUtf8FoundAtEachPlace) {
  struct Case {
    std::string bytes;
    std::size_t not_utf8;
  };
  const Case cases[] = {{"\x80", 1}, {"\xff", 1}, {"\xc3", 1}, {"\xc3\xa9", 0},
                        {"\xe2\x82\xac", 0}, {"\x7f", 0}};
  std::string lines;
  while (lines.size() < 320) lines += "123-45-6789\n";
  for (const Case& c : cases) {
    for (std::size_t at = 0; at < 300; ++at) {
      for (const char* after : {"", "\n", "\n123-45-6789\n"}) {
        std::string text = lines.substr(0, at) + c.bytes + after;
        ReadLines read = read_lines(text, kBlockRecords);
        ASSERT_EQ(read.not_utf8, c.not_utf8)
            << testing::PrintToString(c.bytes) << " at " << at << " then "
            << testing::PrintToString(std::string(after));
      }
    }
  }
}

}  // namespace
