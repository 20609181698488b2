// vek_redact and vek_find_taken as tables, then the redacted vectors
// (tests/vectors/find/redacted: each text with its finds taken by default
// hidden, last four kept or all) as libvek gives them and as vekfind
// --redact writes them. A difference is a failure, never a regeneration.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "find_vectors.h"
#include "run_program.h"
#include "scratch_dir.h"
#include "vek/vek.h"

namespace {

// The library and the vekfind runs both use this data, so their output can be held to the same
// vectors.
const std::string kData = VEK_SOURCE_DIR "/data";

// Builds a find by hand, with offset, score and words at 0. A spelling outside the known ones gets
// length 11, and digits are copied unchecked, so the cases to be refused can be made here too.
vek_found found_of(int spelling, const char* digits) {
  vek_found f{};
  f.spelling = spelling;
  f.length = spelling == VEK_PLAIN ? 9 : 11;
  // The copy stops one short of the array, and f{} has already zeroed that last byte, so digits
  // always ends in a NUL.
  std::strncpy(f.digits, digits, sizeof f.digits - 1);
  return f;
}

struct RedactCase {
  vek_found found;
  int flags;
  const char* want;  // nullptr: refused
};

TEST(VekRedact, HidesTheDigitsInTheFindsOwnSpelling) {
  const RedactCase cases[] = {
      {found_of(VEK_DASHES, "123456789"), 0, "***-**-6789"},
      {found_of(VEK_SPACES, "123456789"), 0, "*** ** 6789"},
      {found_of(VEK_DOTS, "123456789"), 0, "***.**.6789"},
      {found_of(VEK_PLAIN, "123456789"), 0, "*****6789"},
      {found_of(VEK_DASHES, "001010002"), VEK_REDACT_ALL, "***-**-****"},
      {found_of(VEK_SPACES, "001010002"), VEK_REDACT_ALL, "*** ** ****"},
      {found_of(VEK_DOTS, "001010002"), VEK_REDACT_ALL, "***.**.****"},
      {found_of(VEK_PLAIN, "001010002"), VEK_REDACT_ALL, "*********"},
      // Flags it does not know change nothing.
      {found_of(VEK_DASHES, "123456789"), 2, "***-**-6789"},
      // What vek_find could not have given is refused.
      {found_of(4, "123456789"), 0, nullptr},
      {found_of(-1, "123456789"), 0, nullptr},
      {found_of(VEK_DASHES, "12345678"), 0, nullptr},
      {found_of(VEK_DASHES, "12345678x"), 0, nullptr},
  };
  for (const RedactCase& c : cases) {
    char out[16];
    // '?' appears in no expected output, so a byte that still holds it wasn't written.
    std::memset(out, '?', sizeof out);
    size_t n = vek_redact(&c.found, c.flags, out);
    std::string label = std::string(c.found.digits) + " spelling " + std::to_string(c.found.spelling);
    if (c.want == nullptr) {
      EXPECT_EQ(n, 0u) << label;
      // A refusal returns 0 and must leave the buffer as it was.
      EXPECT_EQ(out[0], '?') << label;
      continue;
    }
    EXPECT_EQ(std::string(out, n), c.want) << label;
    // vek_redact adds no NUL, so a caller has to go by the length it returns, as the line above
    // does.
    EXPECT_EQ(out[n], '?') << label << ": no byte past the find's length";
  }
  vek_found wrong = found_of(VEK_PLAIN, "123456789");
  // Nine digits without separators have length 9; 11 would belong to a separated spelling.
  wrong.length = 11;
  char out[16];
  EXPECT_EQ(vek_redact(&wrong, 0, out), 0u) << "a length not its spelling's";
}

struct TakenCase {
  int score;
  const char* digits;
  int want;
};

// Both conditions must hold: 078051120 is refused at five above the threshold, and 001010002 is
// refused at one below it.
TEST(VekFindTaken, TakesWhatScoresAtLeastTheThresholdAndCanBeANumberToday) {
  char message[256];
  vek_data* data = vek_open(kData.c_str(), message, sizeof message);
  ASSERT_NE(data, nullptr) << message;
  // Scores are written relative to the threshold, so the cases keep their meaning if its value
  // changes.
  const TakenCase cases[] = {
      {VEK_FIND_THRESHOLD, "001010002", 1},      // issued
      {VEK_FIND_THRESHOLD + 4, "001990002", 1},  // assignable
      {VEK_FIND_THRESHOLD - 1, "001010002", 0},  // a phone's words
      {VEK_FIND_THRESHOLD - 3, "001990002", 0},
      {VEK_FIND_THRESHOLD + 5, "078051120", 0},  // misused
      {VEK_FIND_THRESHOLD + 5, "912781234", 0},  // an ITIN
      {VEK_FIND_THRESHOLD + 5, "666123456", 0},  // impossible
      {VEK_FIND_THRESHOLD + 5, "000123456", 0},
  };
  for (const TakenCase& c : cases) {
    vek_found f = found_of(VEK_DASHES, c.digits);
    f.score = c.score;
    vek_answer a;
    vek_dating d;
    vek_check(data, f.digits, 9, &a);
    vek_date(data, f.digits, 9, &d);
    EXPECT_EQ(vek_find_taken(&f, &a, &d), c.want) << c.digits << " scoring " << c.score;
  }
  vek_close(data);
}

// With today unknown, the verdict decides. The score stays at the 0 found_of gave it, so the first
// check also needs a threshold no higher than 0.
TEST(VekFindTaken, TakesAValidNumberOnUndatedData) {
  vek_found f = found_of(VEK_PLAIN, "001010002");
  vek_answer a{};
  a.verdict = VEK_VALID;
  vek_dating d{};
  d.today = VEK_TODAY_UNKNOWN;
  EXPECT_EQ(vek_find_taken(&f, &a, &d), 1);
  a.verdict = VEK_NOT_VALID;
  EXPECT_EQ(vek_find_taken(&f, &a, &d), 0);
}

// The text with each find vek_find_taken takes replaced by vek_redact's.
std::string redacted(const vek_data* data, const std::string& text, int flags) {
  // The search reads text while the changes go into out, so hiding one find can't alter how a
  // later one is found or scored.
  std::string out = text;
  std::size_t resume = 0;
  vek_found found[4];
  while (true) {
    std::size_t n = vek_find(text.data(), text.size(), &resume, 0, found, 4);
    for (std::size_t k = 0; k < n; ++k) {
      vek_answer a;
      vek_dating d;
      vek_check(data, found[k].digits, 9, &a);
      vek_date_answer(data, &a, &d);
      if (!vek_find_taken(&found[k], &a, &d)) continue;
      char hidden[16];
      std::size_t length = vek_redact(&found[k], flags, hidden);
      // Equal lengths keep every later offset right in out, since the offsets were measured in
      // text.
      EXPECT_EQ(length, found[k].length);
      out.replace(found[k].offset, length, hidden, length);
    }
    // A full buffer may mean more finds, so the loop calls again from resume. A text with exactly
    // four finds takes one more call, which gives 0.
    if (n < 4) return out;
  }
}

// Flags 0 is held to the vector that keeps the last four digits, VEK_REDACT_ALL to the ".all" one.
TEST(RedactedVectors, LibvekRedactsEachTextAsItsVector) {
  char message[256];
  vek_data* data = vek_open(kData.c_str(), message, sizeof message);
  ASSERT_NE(data, nullptr) << message;
  for (const std::string& name : texts()) {
    std::string text = read_all(kFinds + "/" + name + ".txt");
    EXPECT_EQ(redacted(data, text, 0), read_all(kFinds + "/redacted/" + name + ".txt")) << name;
    EXPECT_EQ(redacted(data, text, VEK_REDACT_ALL),
              read_all(kFinds + "/redacted/" + name + ".all.txt"))
        << name;
  }
  vek_close(data);
}

TEST(RedactedVectors, VekfindRedactsEachTextAsItsVector) {
  ScratchDir dir;
  for (const std::string& name : texts()) {
    // The suffix does two jobs: it names the vector and the output file, and when not empty it
    // turns --redact into --redact=all.
    for (const char* kind : {"", ".all"}) {
      std::string out = dir.path().string() + "/" + name + kind;
      RunResult got = run_command(program_command(
          VEKFIND_PROGRAM, {"-d", kData, std::string("--redact") + (*kind ? "=all" : ""), "-o",
                            out, kFinds + "/" + name + ".txt"}));
      // Nothing may be written to standard error; the redacted text is read back from the file
      // given with -o.
      EXPECT_EQ(got.err, "") << name << kind;
      EXPECT_EQ(read_all(out), read_all(kFinds + "/redacted/" + name + kind + ".txt")) << name << kind;
    }
  }
}

}  // namespace
