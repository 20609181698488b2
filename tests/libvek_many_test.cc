// vek_check_many on the dated fixture: each text of a packed run gets what
// vek_check and vek_date give it alone, however the texts end.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture_data.h"
#include "scratch_dir.h"
#include "vek/vek.h"

namespace {

// Every kind of answer and dating, and texts whose ends are not a line's:
// empty, a NUL inside, nine digits split across two texts.
const std::vector<std::string> kTexts = {
    "123-45-6789", "123-41-0001", "123-47-6789", "078-05-1120", "000-12-3456", "900-70-1234",
    "728-03-0001", "", "1234", std::string("123-45\0-6789", 12), "12345", "6789",
    "123 44 0001", "999999999",
};

struct Packed {
  std::string texts;
  std::vector<size_t> lengths;
};

Packed packed(const std::vector<std::string>& texts) {
  Packed out;
  for (const std::string& text : texts) {
    out.texts += text;
    out.lengths.push_back(text.size());
  }
  return out;
}

bool same_answer(const vek_answer& a, const vek_answer& b) {
  return a.verdict == b.verdict && a.reasons == b.reasons && a.area == b.area &&
         a.group == b.group && a.serial == b.serial && a.place == b.place &&
         a.first_year == b.first_year && a.last_year == b.last_year;
}

TEST(LibraryMany, GivesWhatEachTextGetsAlone) {
  ScratchDir dir;
  write_dated_fixture();
  char message[256];
  vek_data* data = vek_open("", message, sizeof message);
  ASSERT_NE(data, nullptr) << message;
  Packed run = packed(kTexts);
  std::vector<vek_answer> answers(kTexts.size());
  std::vector<vek_dating> datings(kTexts.size());
  size_t valid = vek_check_many(data, run.texts.data(), run.lengths.data(), kTexts.size(),
                                answers.data(), datings.data());
  size_t want_valid = 0;
  for (size_t k = 0; k < kTexts.size(); ++k) {
    const std::string& text = kTexts[k];
    vek_answer a;
    vek_check(data, text.data(), text.size(), &a);
    vek_dating d;
    vek_date(data, text.data(), text.size(), &d);
    if (a.verdict == VEK_VALID) ++want_valid;
    EXPECT_TRUE(same_answer(answers[k], a)) << "text " << k;
    EXPECT_TRUE(datings[k].today == d.today && datings[k].issued_after == d.issued_after &&
                datings[k].issued_by == d.issued_by)
        << "text " << k;
  }
  EXPECT_EQ(valid, want_valid);
  EXPECT_GT(want_valid, 0u);

  // Without datings, the same answers.
  std::vector<vek_answer> alone(kTexts.size());
  EXPECT_EQ(vek_check_many(data, run.texts.data(), run.lengths.data(), kTexts.size(), alone.data(),
                           nullptr),
            valid);
  for (size_t k = 0; k < kTexts.size(); ++k) {
    EXPECT_TRUE(same_answer(alone[k], answers[k])) << "text " << k;
  }
  // None at all: nothing is read or written.
  EXPECT_EQ(vek_check_many(data, nullptr, nullptr, 0, nullptr, nullptr), 0u);
  vek_close(data);
}

}  // namespace
