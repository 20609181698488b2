// vek's run for one argument, as vek, the page's engine and the library
// fuzzer all run it: what goes to each stream, in which order, and the tone.

#include "report/report.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_tone.h"
#include "refdata/high_group.h"
#include "refdata/place.h"
#include "refdata/pocketbook.h"
#include "refdata/years.h"
#include "report/alert_tone.h"
#include "scratch_dir.h"

namespace {

const std::string kPlace = "\nThis Social Security Number was issued in New Hampshire\n\n";
// The 8 and 10 of write_data's year row, as the report spells them.
const std::string kYears = "This Social Security Number was issued in 2008-2010\n";
const std::string kAlertAndNotValid = std::string(kPocketbookAlert) + kNotValidLine;

struct RunCase {
  const char* name;
  const char* text;                // nullptr: no argument
  const char* missing;             // a data file taken away, or nullptr
  Reported reported;
  std::string out;
  std::string err;
};

// Writes the four data files into the current directory, less the one named by missing; nullptr
// leaves none out.
void write_data(const char* missing) {
  const std::pair<const char*, std::string> files[] = {
      {kHighGroupFileName, high_group_file(737, all_issued)},
      {kPocketbookFileName, "078051120\n"},
      {kPlaceFileName, "1:3:New Hampshire\n"},
      {kYearFileName, year_file({{1, 99, 8, 10}})},
  };
  for (const auto& [name, bytes] : files) {
    // The null test comes first, as a std::string cannot be made from nullptr; the string then
    // compares the names' text, not their addresses.
    if (missing == nullptr || std::string(missing) != name) write_file(name, bytes);
  }
}

TEST(ReportNumber, PrintsVeksLinesInVeksOrder) {
  // A missing file shows how far a run gets. Without the high-group file even a run with no
  // argument reports data trouble, so that file comes before the argument's check; without the
  // years file the place is already on out and stays there.
  const RunCase cases[] = {
      {"valid: place, then years", "001-08-1234", nullptr, Reported::answered, kPlace + kYears, ""},
      {"a field rule fails", "000-08-1234", nullptr, Reported::answered, kNotValidLine, ""},
      {"listed: the alert before the not-valid line", "078-05-1120", nullptr,
       Reported::answered, kAlertAndNotValid, ""},
      {"no argument", nullptr, nullptr, Reported::usage, "", kUsageLine},
      {"eight digits", "12345678", nullptr, Reported::usage, "", kUsageLine},
      {"no high-group file: before the usage line", nullptr, kHighGroupFileName,
       Reported::data_trouble, "", "VEK: VEKHIGH.DAT: No such file or directory\n"},
      {"no list: nothing on out", "001-08-1234", kPocketbookFileName, Reported::data_trouble,
       "", "VEK: FAKEVEKS.LST: No such file or directory\n"},
      {"no years: the place stays", "001-08-1234", kYearFileName, Reported::data_trouble,
       kPlace, "VEK: VEKWHEN.DAT: No such file or directory\n"},
      {"not valid: the place list is never read", "000-08-1234", kPlaceFileName,
       Reported::answered, kNotValidLine, ""},
  };
  for (const RunCase& c : cases) {
    // A new folder for each case: a file left by an earlier case would hide that this one's is
    // missing.
    ScratchDir dir;
    write_data(c.missing);
    std::FILE* out = scratch_stream();
    std::FILE* err = scratch_stream();
    EXPECT_EQ(report_number(out, err, c.text, nullptr), c.reported) << c.name;
    EXPECT_EQ(stream_contents(out), c.out) << c.name;
    EXPECT_EQ(stream_contents(err), c.err) << c.name;
  }
}

// vek sounds the tone once the alert is out; the page and the fuzzer pass none.
TEST(ReportNumber, SoundsTheToneItIsGivenAfterTheAlert) {
  ScratchDir dir;
  write_data(nullptr);
  // Both runs read the same data files, so only the tone passed in differs.
  for (bool tone : {true, false}) {
    tone_events.clear();
    std::FILE* out = scratch_stream();
    std::FILE* err = scratch_stream();
    tone_watched_stream = out;
    EXPECT_EQ(report_number(out, err, "078051120", tone ? play_alert_tone : nullptr),
              Reported::answered);
    tone_watched_stream = nullptr;
    const long alert = static_cast<long>(std::string(kPocketbookAlert).size());
    if (tone) {
      // An ASSERT, as the next line reads the first event.
      ASSERT_EQ(tone_events.size(), 5u);
      // The stream holds the alert and nothing more when the first tone starts, so the not-valid
      // line, which the full output below ends with, is written after it.
      EXPECT_EQ(tone_events[0], (ToneEvent{"sound 750", alert}));
    } else {
      EXPECT_TRUE(tone_events.empty());
    }
    // The text is the same with the tone and without it.
    EXPECT_EQ(stream_contents(out), kAlertAndNotValid);
    stream_contents(err);
  }
}

}  // namespace
