// The finding vectors in tests/vectors/find: each text's finds, judged on
// the shipped data, as vekfind writes them (--only all,score=any, less the
// file column) and as vek_find gives them, in one call and a few bytes at a
// time. A difference is a failure, never a reason to regenerate them.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "find_vectors.h"
#include "run_program.h"
#include "vek/vek.h"

namespace {

const std::string kData = VEK_SOURCE_DIR "/data";

// The rows' line: LF, CR LF and a CR alone end one.
long line_at(const std::string& text, std::size_t offset) {
  long line = 1;
  for (std::size_t k = 0; k < offset; ++k) {
    if (text[k] == '\n' || (text[k] == '\r' && (k + 1 >= text.size() || text[k + 1] != '\n'))) ++line;
  }
  return line;
}

std::string words_of(unsigned long words) {
  std::string list;
  for (int k = 0; vek_find_rule(k, nullptr) != nullptr; ++k) {
    if ((words >> k & 1ul) == 0) continue;
    if (!list.empty()) list += ",";
    list += vek_find_rule(k, nullptr);
  }
  return list;
}

std::string reasons_of(unsigned reasons) {
  std::string list;
  for (int k = 0; vek_reason_name(k) != nullptr; ++k) {
    if ((reasons >> k & 1u) == 0) continue;
    if (!list.empty()) list += ",";
    list += vek_reason_name(k);
  }
  return list;
}

std::string row_of(const vek_data* data, const std::string& text, const vek_found& f) {
  vek_answer a;
  vek_dating d;
  vek_check(data, f.digits, 9, &a);
  vek_date(data, f.digits, 9, &d);
  std::string digits = f.digits;
  std::string number = digits.substr(0, 3) + "-" + digits.substr(3, 2) + "-" + digits.substr(5);
  return std::to_string(line_at(text, f.offset)) + "\t" + std::to_string(f.offset) + "\t" +
         text.substr(f.offset, f.length) + "\t" + number + "\t" + vek_today_name(d.today) +
         "\t" + vek_verdict_name(a.verdict) + "\t" + reasons_of(a.reasons) + "\t" +
         std::to_string(f.score) + "\t" + words_of(f.words) + "\n";
}

const std::string kHeader = "line\toffset\ttext\tnumber\ttoday\tverdict\treasons\tscore\twords\n";

// vek_find over the text handed on size bytes at a time, keeping what it
// asks to keep, as a program reading a file does; capacity finds a call.
std::string rows_in_pieces(const vek_data* data, const std::string& text, std::size_t size,
                           std::size_t capacity) {
  std::string rows = kHeader;
  std::size_t base = 0;    // of the buffer in the text
  std::size_t length = 0;  // of the buffer
  std::size_t resume = 0;
  std::vector<vek_found> found(capacity);
  while (true) {
    length = std::min(text.size() - base, length + size);
    bool more = base + length < text.size();
    while (true) {
      std::size_t n = vek_find(text.data() + base, length, &resume, more ? VEK_FIND_MORE : 0,
                               found.data(), capacity);
      for (std::size_t k = 0; k < n; ++k) {
        found[k].offset += base;
        rows += row_of(data, text, found[k]);
      }
      if (n < capacity) break;
    }
    if (!more) return rows;
    std::size_t keep = resume > VEK_FIND_CONTEXT ? resume - VEK_FIND_CONTEXT : 0;
    base += keep;
    length -= keep;
    resume -= keep;
  }
}

class FindVectors : public testing::Test {
 protected:
  void SetUp() override {
    char message[256];
    data_ = vek_open(kData.c_str(), message, sizeof message);
    ASSERT_NE(data_, nullptr) << message;
  }
  void TearDown() override { vek_close(data_); }
  vek_data* data_ = nullptr;
};

TEST_F(FindVectors, VekfindWritesEachTextsFinds) {
  for (const std::string& name : texts()) {
    RunResult got = run_command(program_command(VEKFIND_PROGRAM, {"-d", kData, "--only",
                                                                  "all,score=any",
                                                                  kFinds + "/" + name + ".txt"}));
    std::string rows;
    std::istringstream lines(got.out);
    for (std::string line; std::getline(lines, line);) rows += line.substr(line.find('\t') + 1) + "\n";
    EXPECT_EQ(rows, read_all(kFinds + "/" + name + ".tsv")) << name;
    EXPECT_EQ(got.err, "") << name;
  }
}

TEST_F(FindVectors, VekFindGivesEachTextsFindsWholeAndInPieces) {
  for (const std::string& name : texts()) {
    std::string text = read_all(kFinds + "/" + name + ".txt");
    std::string want = read_all(kFinds + "/" + name + ".tsv");
    EXPECT_EQ(rows_in_pieces(data_, text, text.size() + 1, 1000), want) << name;
    // Buffers cut inside numbers and words, and found filled at each call.
    for (std::size_t size : {1, 7, 13, 64}) {
      for (std::size_t capacity : {1, 2}) {
        EXPECT_EQ(rows_in_pieces(data_, text, size, capacity), want)
            << name << " in pieces of " << size << ", " << capacity << " at a time";
      }
    }
  }
}

// Texts of digits, separators, line ends and the letters of a few words,
// made by a fixed generator: the pieces' finds are always the whole's.
TEST_F(FindVectors, VekFindInPiecesAgreesWithWholeOnMixedText) {
  const std::string alphabet = "0123456789012345678901234567890123456789--.. \n\r#_SsNnphoe:,";
  std::mt19937 pick(32);
  std::size_t finds = 0;
  for (int round = 0; round < 40; ++round) {
    std::string text;
    for (int k = 0; k < 3000; ++k) text += alphabet[pick() % alphabet.size()];
    std::string whole = rows_in_pieces(data_, text, text.size() + 1, 1000);
    finds += static_cast<std::size_t>(std::count(whole.begin(), whole.end(), '\n')) - 1;
    for (std::size_t size : {1, 5, 17, 200}) {
      EXPECT_EQ(rows_in_pieces(data_, text, size, 3), whole) << "round " << round << ", " << size;
    }
  }
  EXPECT_GT(finds, 40u);
}

}  // namespace
