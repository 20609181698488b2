// vek_find's candidate rules and its scores, as tables: each text and the
// candidates it must give (and none where it must give none), then the
// words' scores, then the buffer's protocol (capacity, resume, more).

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "vek/vek.h"

namespace {

// Each candidate as "offset:digits".
std::vector<std::string> finds(const std::string& text) {
  // Flags 0 says the text is complete, so a candidate that touches its end can be decided at once.
  std::vector<std::string> out;
  vek_found found[16];
  std::size_t resume = 0;
  std::size_t n = vek_find(text.data(), text.size(), &resume, 0, found, 16);
  for (std::size_t k = 0; k < n; ++k) {
    out.push_back(std::to_string(found[k].offset) + ":" + found[k].digits);
  }
  // The call must read to the end of the text, so a case that wants no finds can't pass because
  // the search stopped early.
  EXPECT_EQ(resume, text.size()) << text;
  return out;
}

struct FindCase {
  const char* text;
  std::vector<std::string> want;
};

TEST(VekFind, FindsEachSpellingStandingAlone) {
  // Offsets count bytes: the no-break space is two in UTF-8, so its find is at 2. That literal is
  // split because a hex escape would take the digits after it as its own.
  const FindCase cases[] = {
      {"123-45-6789", {"0:123456789"}},
      {"123 45 6789", {"0:123456789"}},
      {"123.45.6789", {"0:123456789"}},
      {"123456789", {"0:123456789"}},
      {"(123-45-6789)", {"1:123456789"}},
      {"a 123-45-6789.", {"2:123456789"}},
      {"x,123456789,y", {"2:123456789"}},
      {"\"123 45 6789\"", {"1:123456789"}},
      {"SSN:123-45-6789;", {"4:123456789"}},
      {"\xC2\xA0" "123-45-6789", {"2:123456789"}},
      {"123-45-6789 123-45-6789", {"0:123456789", "12:123456789"}},
      {"line\n123456789\r\n", {"5:123456789"}},
  };
  for (const FindCase& c : cases) EXPECT_EQ(finds(c.text), c.want) << c.text;
}

TEST(VekFind, FindsNoLookAlike) {
  const char* const cases[] = {
      "123-45.6789",          // two separators
      "123 45-6789",          "123.45 6789",
      "12-345-6789",          // other fields
      "1234-56-7890",         "123-456-7890",  // a phone number
      "1-800-123-45-6789",    // joined before
      "123-45-6789-0",        // joined after
      "9.123.45.6789",        "123.45.6789.1",
      "12345-6789",           // ZIP+4
      "12345-123-45-6789",
      "4111-1111-1111-1111",  // a card number
      "4111111111111111",
      "2023-01-15",           // a date
      "12-3456789",           // an EIN
      "1234567890",           // ten digits
      "12345678",             // eight
      "A123-45-6789",         // inside letters
      "123-45-6789b",         "x123456789",     "123456789x",
      "id_123456789",         "123456789_",
      "12 123 45 6789",       // a longer spaced run
      "123 45 6789 12",
      "",                     "no digits",
  };
  // The empty text goes through the same check in finds(), with resume staying at 0.
  for (const char* text : cases) EXPECT_EQ(finds(text), std::vector<std::string>{}) << text;
}

// Gives the score of the last find in the text, so a case can put an earlier find before the one
// it is about. The names of the words that counted go to *words, joined by commas.
int score_of(const std::string& text, std::string* words = nullptr) {
  vek_found found[4];
  std::size_t resume = 0;
  std::size_t n = vek_find(text.data(), text.size(), &resume, 0, found, 4);
  EXPECT_GE(n, 1u) << text;
  // EXPECT_GE doesn't leave the function, so this return keeps found[n - 1] from being read with n
  // at 0. No case wants -100.
  if (n == 0) return -100;
  const vek_found& last = found[n - 1];
  if (words != nullptr) {
    words->clear();
    // Bit k of last.words stands for rule k. The names therefore come out in the rules' order and
    // not the text's: "account holder SSN" gives "ssn,account".
    for (int k = 0; vek_find_rule(k, nullptr) != nullptr; ++k) {
      if ((last.words >> k & 1ul) == 0) continue;
      if (!words->empty()) *words += ",";
      *words += vek_find_rule(k, nullptr);
    }
  }
  return last.score;
}

struct ScoreCase {
  const char* text;
  int score;
  const char* words;
};

// A score is the sum of the spelling's weight and the weights of the words. Dashes add 1 and plain
// digits 0, so "account holder SSN 123-45-6789" is 4 - 3 + 1 = 2. The spelling shows in the score
// but never in the list of words.
TEST(VekFind, ScoresTheWordsBeforeAFind) {
  // A find that begins its line still gets the word on the line above, but "note" before it on its
  // own line shuts that word out. In the last case SSN belongs to the first find, so the second
  // has only phone: -3 + 1 = -2.
  const ScoreCase cases[] = {
      {"123-45-6789", 1, ""},
      {"123456789", 0, ""},
      {"SSN 123-45-6789", 5, "ssn"},
      {"ssns: 123456789", 4, "ssn"},
      {"SS# 123456789", 4, "ssn"},
      {"Social Security No. 123 45 6789", 4, "social security"},
      {"SOC.SEC. 123-45-6789", 5, "soc. sec."},
      {"taxpayer 123456789", 3, "taxpayer"},
      {"TIN 123456789", 3, "tin"},
      {"ITIN 123456789", 3, "itin"},
      {"Phone: 123-45-6789", -2, "phone"},
      {"tel 123456789", -3, "tel"},
      {"FAX 123456789", -3, "fax"},
      {"orders 123456789", -3, "order"},
      {"Invoice 123456789", -3, "invoice"},
      {"acct 123456789", -3, "account"},
      {"routing 123456789", -3, "routing"},
      {"EIN 123456789", -3, "ein"},
      {"ZIP 123456789", -3, "zip"},
      {"account holder SSN 123-45-6789", 2, "ssn,account"},
      // Words inside others are none.
      {"martin 123456789", 0, ""},
      {"hotel 123456789", 0, ""},
      {"being 123456789", 0, ""},
      {"classn 123456789", 0, ""},
      // The window: its line, VEK_FIND_WINDOW bytes, after the find before it.
      {"SSN\n123-45-6789", 5, "ssn"},
      {"SSN\nnote 123-45-6789", 1, ""},
      {"ssn ....................................... 123456789", 0, ""},
      {"SSN 123-45-6789, phone 987-65-4321", -2, "phone"},
  };
  for (const ScoreCase& c : cases) {
    std::string words;
    EXPECT_EQ(score_of(c.text, &words), c.score) << c.text;
    EXPECT_EQ(words, c.words) << c.text;
  }
}

TEST(VekFind, ScoresAColumnNameByTheSameTable) {
  unsigned long words = 0;
  // A name has no spelling to add a weight, so this is the 4 of the words alone.
  EXPECT_EQ(vek_find_score("Social Security #", 17, &words), 4);
  // 5 is the index of "social security" in the rules, counted as vek_find_rule counts them.
  EXPECT_EQ(words, 1ul << 5);
  EXPECT_EQ(vek_find_score("customer_phone", 14, &words), 0);  // '_' joins words
  EXPECT_EQ(vek_find_score("phone", 5, nullptr), -3);
  // The length of 9 takes in "phone", which would bring the score down to 4 - 3 = 1 if reading
  // went on past the NUL.
  EXPECT_EQ(vek_find_score("ssn\0phone", 9, &words), 4);  // a NUL ends it
}

TEST(VekFind, NamesItsRulesUntilNull) {
  int weight = 0;
  EXPECT_STREQ(vek_find_rule(VEK_DASHES, &weight), "dashes");
  EXPECT_EQ(weight, 1);
  EXPECT_STREQ(vek_find_rule(VEK_PLAIN, nullptr), "plain");
  EXPECT_EQ(vek_find_rule(-1, nullptr), nullptr);
  int k = 0;
  while (vek_find_rule(k, nullptr) != nullptr) ++k;
  // The rules go on after the spellings: at least fifteen must follow VEK_PLAIN.
  EXPECT_GT(k, VEK_PLAIN + 15);
  // Each rule needs its own bit in an unsigned long, which has only 32 on some platforms.
  EXPECT_LE(k, 32);
}

TEST(VekFind, FillsNoMoreThanCapacityAndResumesAfterTheLast) {
  // The finds begin at 0, 12 and 24 and are 11 bytes long, so the second ends at 23, where the
  // first call must leave resume.
  std::string text = "123-45-6789 223-45-6789 323-45-6789";
  vek_found found[2];
  std::size_t resume = 0;
  ASSERT_EQ(vek_find(text.data(), text.size(), &resume, 0, found, 2), 2u);
  EXPECT_EQ(resume, 23u);
  ASSERT_EQ(vek_find(text.data(), text.size(), &resume, 0, found, 2), 1u);
  // Offsets count from the start of the buffer, not from where the call resumed.
  EXPECT_EQ(found[0].offset, 24u);
  EXPECT_STREQ(found[0].digits, "323456789");
  EXPECT_EQ(resume, text.size());
  EXPECT_EQ(vek_find(text.data(), text.size(), &resume, 0, found, 2), 0u);
}

TEST(VekFind, LeavesWhatTheBufferEndCannotTell) {
  // "123-45-6789" then perhaps "0": with more to come, not yet a find.
  std::string text = "SSN 123-45-6789";
  vek_found found[2];
  std::size_t resume = 0;
  EXPECT_EQ(vek_find(text.data(), text.size(), &resume, VEK_FIND_MORE, found, 2), 0u);
  // The undecided number begins at 4, so resume may not pass that point, or the next call would
  // miss its beginning.
  EXPECT_LE(resume, 4u);
  // The added 0 makes the first number too long to be a find. The second begins at 15 + 6 = 21.
  std::string more = text + "0 and 123456789 ";
  // Even the space after the nine digits doesn't settle them while more may come. The same buffer
  // with flags 0 then gives the find, which shows that this call didn't move resume past it.
  EXPECT_EQ(vek_find(more.data(), more.size(), &resume, VEK_FIND_MORE, found, 2), 0u);
  EXPECT_EQ(vek_find(more.data(), more.size(), &resume, 0, found, 2), 1u);
  EXPECT_EQ(found[0].offset, 21u);
  // Digits before *resume belong to a run begun there: none starts inside it.
  std::string run = "1234567890123";
  // Exactly nine digits are left from here, "567890123", which would pass for a plain number if
  // the digits before resume weren't looked at.
  resume = 4;
  EXPECT_EQ(vek_find(run.data(), run.size(), &resume, 0, found, 2), 0u);
}

}  // namespace

namespace {

// The manual page's table is the library's: each rule, with its weight.
TEST(VekFind, ManualPageListsEachRuleWithItsWeight) {
  std::FILE* page = std::fopen(VEK_SOURCE_DIR "/docs/vekfind.1", "rb");
  ASSERT_NE(page, nullptr);
  std::string text;
  char chunk[4096];
  // fread returns 0 at the end of the page, which ends the loop; a short last chunk is appended by
  // its own length.
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, page)) > 0;) text.append(chunk, n);
  std::fclose(page);
  int listed = 0;
  // Stepping one past each match keeps find from returning the same row again.
  for (std::size_t at = 0; (at = text.find("\n.It Li ", at)) != std::string::npos; ++at) ++listed;
  int k = 0;
  for (int weight = 0; const char* name = vek_find_rule(k, &weight); ++k) {
    // to_string writes the minus sign itself, so only a weight above 0 needs its sign added; a
    // weight of 0 is looked for as "0".
    std::string shown = weight > 0 ? "+" + std::to_string(weight) : std::to_string(weight);
    // The newline before and the " Ta " after make the name match a whole cell, not part of a
    // longer name.
    EXPECT_NE(text.find("\n.It Li " + std::string(name) + " Ta " + shown + " Ta "),
              std::string::npos) << name;
  }
  // The loop shows that no rule is missing from the page; the equal counts show that the page has
  // no row beyond them.
  EXPECT_EQ(listed, k);
}

}  // namespace
