/*
 * Runs the pocketbook list check on small lists written to a scratch folder and compares its
 * answer, the text it writes and the tones it sounds. The tones land in tone_events, a list shared
 * by the tests, so it is cleared before each run that reads it. Giving the output stream to
 * tone_watched_stream lets a test see how much text was out at each tone.
 */
#include "refdata/pocketbook.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fake_tone.h"
#include "report/report.h"
#include "scratch_dir.h"

namespace {

// Runs the check with the list in place; returns what it wrote.
std::string check(const std::string& list, const char* digits, Lookup expected) {
  ScratchDir dir;
  write_file(kPocketbookFileName, list);
  std::FILE* out = scratch_stream();
  DataError error;
  EXPECT_EQ(check_pocketbook_list(out, digits, &error), expected) << list;
  return stream_contents(out);
}

struct ListCase {
  const char* name;
  std::string list;
  Lookup answer;
};

TEST(CheckPocketbookList, MatchesLinesThatStartWithTheNineDigits) {
  // The list file is read in pieces: 127 x's fill the first, so the digits after them open the
  // second and match as at a line's start. The \x1a literal is split because a hex escape would
  // take in the digits after it.
  const ListCase cases[] = {
      {"alone on its line", "078051120\n", Lookup::found},
      {"with text after it", "111111111\n078051120 Woolworth wallet card\n", Lookup::found},
      {"text right after the ninth digit", "078051120x\n", Lookup::found},
      {"crlf", "078051120\r\n", Lookup::found},
      {"listed twice", "078051120\n078051120\n", Lookup::found},
      {"with dashes", "078-05-1120\n", Lookup::not_found},
      {"space before", " 078051120\n", Lookup::not_found},
      {"dash before", "-078051120\n", Lookup::not_found},
      {"shorter than nine", "07805112\n", Lookup::not_found},
      {"last line without a line feed", "111111111\n078051120", Lookup::not_found},
      {"after ctrl-z", "111111111\n\x1a" "078051120\n", Lookup::not_found},
      {"one digit different", "078051121\n", Lookup::not_found},
      {"empty list", "", Lookup::not_found},
      {"second piece of a long line", std::string(127, 'x') + "078051120\n", Lookup::found},
  };
  for (const ListCase& c : cases) {
    tone_events.clear();
    std::string written = check(c.list, "078051120", c.answer);
    if (c.answer == Lookup::found) {
      EXPECT_EQ(written, kPocketbookAlert) << c.name;
      EXPECT_EQ(tone_events.size(), 5u) << c.name;
    } else {
      EXPECT_EQ(written, "") << c.name;
      EXPECT_TRUE(tone_events.empty()) << c.name;
    }
  }
}

TEST(CheckPocketbookList, SoundsTheTwoTonesAfterTheAlertText) {
  ScratchDir dir;
  write_file(kPocketbookFileName, "078051120\n");
  std::FILE* out = scratch_stream();
  // Each event then carries the stream's length: all five must equal the alert's, so no tone comes
  // before the whole text.
  tone_watched_stream = out;
  tone_events.clear();
  DataError error;
  ASSERT_EQ(check_pocketbook_list(out, "078051120", &error), Lookup::found);
  // Unset before the close, so no later tone looks at a closed stream.
  tone_watched_stream = nullptr;
  std::fclose(out);
  const long text = static_cast<long>(std::strlen(kPocketbookAlert));
  const std::vector<ToneEvent> expected = {
      {"sound 750", text}, {"wait 250", text}, {"sound 500", text},
      {"wait 250", text},  {"silence", text},
  };
  EXPECT_EQ(tone_events, expected);
}

TEST(CheckPocketbookList, FailsWhenTheListIsMissing) {
  ScratchDir dir;
  DataError error;
  EXPECT_EQ(check_pocketbook_list(stdout, "078051120", &error), Lookup::failed);
  EXPECT_STREQ(error.file, "FAKEVEKS.LST");
  EXPECT_STREQ(error.reason, "No such file or directory");
}

}  // namespace
