// The conformance vectors in tests/vectors, which every port of vek is held
// to: vekscan's rows for each text, on each data set, byte for byte; each
// field of libvek's answers as those rows give it; and what vek prints for
// each. A difference is a failure, never a reason to regenerate them.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "agreement.h"
#include "fixture_data.h"
#include "run_program.h"
#include "scratch_dir.h"
#include "vek/vek.h"

namespace {

// Compares vekscan, libvek and vek with the stored rows, set by set. A line of inputs.txt is one
// text, and the row for text k is rows[k + 1], after the file's first line. vekscan's output is
// compared whole, the library's answers are first laid out as the same columns, and for vek the
// expected output is rebuilt from the columns. Another test ties the stored fixture to the files
// write_dated_fixture makes. The loops over texts stop after ten differences, which keeps a broad
// failure readable.
const std::string kVectors = VEK_SOURCE_DIR "/tests/vectors";

struct VectorSet {
  const char* rows;  // the file of rows
  std::string data;  // the data's directory
};

std::vector<VectorSet> vector_sets() {
  return {{"shipped.tsv", VEK_SOURCE_DIR "/data"},
          {"fixture.tsv", kVectors + "/fixture"},
          {"undated.tsv", kVectors + "/undated"}};
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // The line feed is dropped, and a last line without one still counts. An empty line in the
  // middle is kept, so line numbers and indexes stay in step.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> split_tabs(const std::string& row) {
  std::vector<std::string> columns;
  std::size_t start = 0;
  for (;;) {
    std::size_t tab = row.find('\t', start);
    // For the last column tab is npos, and the huge count makes substr take the rest. Empty
    // columns are kept, as callers go by position: a, two tabs and b give three columns.
    columns.push_back(row.substr(start, tab - start));
    if (tab == std::string::npos) return columns;
    start = tab + 1;
  }
}

std::string tsv_text(const std::string& text) {
  std::string out;
  for (char c : text) {
    // An unescaped tab or line feed would add a column or a row. The backslash is doubled so that
    // a backslash and a t in the text cannot be mistaken for an escaped tab.
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default: out += c;
    }
  }
  return out;
}

std::string digits(int value, int width) {
  char text[16];
  // The width is a minimum: 7 in width 3 gives 007, while 1234 stays 1234.
  std::snprintf(text, sizeof text, "%0*d", width, value);
  return text;
}

std::string date_text(long yyyymmdd) {
  if (yyyymmdd == 0) return "";
  char text[48];
  // 20110527 gives 2011, then 201105 % 100 = 5, then 27: 2011-05-27.
  std::snprintf(text, sizeof text, "%04ld-%02ld-%02ld", yyyymmdd / 10000, yyyymmdd / 100 % 100,
                yyyymmdd % 100);
  return text;
}

// libvek's answer for a text, in the columns of a vekscan row after line
// and input: the number, then the answer.
// libvek's names: the rows hold each to vekscan's.
std::vector<std::string> library_columns(const vek_data* data, const std::string& text) {
  vek_answer a;
  vek_check(data, text.data(), text.size(), &a);
  vek_dating d;
  vek_date(data, text.data(), text.size(), &d);
  std::string reasons;
  for (int k = 0; k < VEK_REASON_COUNT; ++k) {
    // Bit k stands for reason k, so bits 0 and 2 give those two names joined by a comma, lowest
    // bit first.
    if (a.reasons & (1u << k)) reasons += (reasons.empty() ? "" : ",") + std::string(vek_reason_name(k));
  }
  bool fields = a.verdict != VEK_MALFORMED;
  std::string years;
  if (a.first_year != 0) {
    years = std::to_string(a.first_year);
    // 1936 and 1950 give 1936-1950; a single year is written once, and a first year of 0 leaves
    // the column empty.
    if (a.last_year != a.first_year) years += "-" + std::to_string(a.last_year);
  }
  std::string number =
      fields ? digits(a.area, 3) + "-" + digits(a.group, 2) + "-" + digits(a.serial, 4) : "";
  // The order must be that of a row without its first two columns, since LibraryGivesThem compares
  // position by position.
  return {number, vek_verdict_name(a.verdict), reasons,
          fields ? digits(a.area, 3) : "", fields ? digits(a.group, 2) : "",
          fields ? digits(a.serial, 4) : "", a.place != nullptr ? tsv_text(a.place) : "",
          years, vek_today_name(d.today), vek_possible(&a, &d) ? "yes" : "no",
          date_text(d.issued_after), date_text(d.issued_by)};
}

TEST(Vectors, TheirFixtureIsTheTestFixture) {
  ScratchDir dir;
  write_dated_fixture();
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    std::string name = entry.path().filename().string();
    EXPECT_EQ(read_file(kVectors + "/fixture/" + name), read_file(name)) << name;
    // The undated set is the same data without the dating file, whose absence is checked after the
    // loop.
    if (name != "VEKDATES.DAT") {
      EXPECT_EQ(read_file(kVectors + "/undated/" + name), read_file(name)) << name;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(kVectors + "/undated/VEKDATES.DAT"));
}

TEST(Vectors, VekscanGivesThem) {
  for (const VectorSet& set : vector_sets()) {
    RunResult got = run_command(vekscan_command({"-d", set.data, kVectors + "/inputs.txt"}));
    // Comparing inside EXPECT_TRUE makes a failure print the set's name rather than two whole
    // files.
    EXPECT_TRUE(got.out == read_file(kVectors + "/" + set.rows)) << set.rows;
    EXPECT_EQ(got.err, "") << set.rows;
  }
}

TEST(Vectors, LibraryGivesThem) {
  std::vector<std::string> texts = lines_of(read_file(kVectors + "/inputs.txt"));
  for (const VectorSet& set : vector_sets()) {
    char message[256];
    vek_data* data = vek_open(set.data.c_str(), message, sizeof message);
    ASSERT_NE(data, nullptr) << message;
    std::vector<std::string> rows = lines_of(read_file(kVectors + "/" + set.rows));
    // One row more than there are texts keeps rows[k + 1] in range below.
    ASSERT_EQ(rows.size(), texts.size() + 1) << set.rows;
    int differ = 0;
    for (std::size_t k = 0; k < texts.size() && differ < 10; ++k) {
      std::vector<std::string> want = split_tabs(rows[k + 1]);
      want.erase(want.begin(), want.begin() + 2);
      bool same = library_columns(data, texts[k]) == want;
      if (!same) ++differ;
      EXPECT_TRUE(same) << set.rows << ": " << rows[k + 1];
    }
    vek_close(data);
  }
}

// Dating the answer already made gives what dating the text again gives.
TEST(Vectors, LibraryDatesAnAnswerAsItsText) {
  std::vector<std::string> texts = lines_of(read_file(kVectors + "/inputs.txt"));
  for (const VectorSet& set : vector_sets()) {
    char message[256];
    vek_data* data = vek_open(set.data.c_str(), message, sizeof message);
    ASSERT_NE(data, nullptr) << message;
    int differ = 0;
    for (std::size_t k = 0; k < texts.size() && differ < 10; ++k) {
      vek_answer a;
      vek_check(data, texts[k].data(), texts[k].size(), &a);
      vek_dating from_answer, from_text;
      vek_date_answer(data, &a, &from_answer);
      vek_date(data, texts[k].data(), texts[k].size(), &from_text);
      bool same = from_answer.today == from_text.today &&
                  from_answer.issued_after == from_text.issued_after &&
                  from_answer.issued_by == from_text.issued_by;
      if (!same) ++differ;
      EXPECT_TRUE(same) << set.rows << ", text '" << tsv_text(texts[k]) << "'";
    }
    vek_close(data);
  }
}

TEST(Vectors, VekPrintsThem) {
  std::vector<std::string> texts = lines_of(read_file(kVectors + "/inputs.txt"));
  std::vector<std::vector<std::string>> arg_lists;
  for (const std::string& text : texts) arg_lists.push_back({text});
  for (const VectorSet& set : vector_sets()) {
    ScratchDir dir;
    // VEKDATES.DAT is not copied, so vek runs without it in all three sets. The copies go into the
    // scratch directory, which is the current directory of the runs.
    for (const char* name : {"VEKHIGH.DAT", "FAKEVEKS.LST", "VEKWHERE.LST", "VEKWHEN.DAT"}) {
      write_file(name, read_file(set.data + "/" + name));
    }
    std::vector<RunResult> printed = run_vek_many(arg_lists);
    std::vector<std::string> rows = lines_of(read_file(kVectors + "/" + set.rows));
    int differ = 0;
    for (std::size_t k = 0; k < texts.size() && differ < 10; ++k) {
      std::vector<std::string> c = split_tabs(rows[k + 1]);
      // line, input, number, verdict, reasons, area, group, serial, place, years
      int verdict = c[3] == "valid" ? VEK_VALID : c[3] == "not-valid" ? VEK_NOT_VALID : VEK_MALFORMED;
      std::string place = c[8];
      // 1936-1950 gives 1936 from its first four characters and 1950 from what follows the hyphen;
      // 1936 alone serves as both years, and an empty column gives 0 and 0.
      int first = c[9].empty() ? 0 : std::stoi(c[9].substr(0, 4));
      int last = c[9].size() > 4 ? std::stoi(c[9].substr(5)) : first;
      // An empty place column stands for a null place, as in library_columns.
      RunResult want = vek_output(verdict, c[4].find("pocketbook") != std::string::npos,
                                  place.empty() ? nullptr : place.c_str(), first, last);
      bool same = want.out == printed[k].out && want.err == printed[k].err &&
                  want.status == printed[k].status;
      if (!same) ++differ;
      EXPECT_TRUE(same) << set.rows << ", text '" << texts[k] << "': vek printed '"
                        << printed[k].out << "'; the vector is " << rows[k + 1];
    }
  }
}

}  // namespace
