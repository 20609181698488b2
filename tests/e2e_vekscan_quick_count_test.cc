// vekscan -q -s's counts, which plain lines in a common spelling reach by a
// short cut, against the counts of the same run writing rows, which checks
// each line whole: on the fixture undated and dated, with each line end,
// the pocketbook's numbers, serials 0000 and lines of every other kind.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fixture_data.h"
#include "run_program.h"
#include "scratch_dir.h"
#include "vekscan_runs.h"

namespace {

// Numbers of every answer in both spellings, each line end, and lines no
// short cut may take: many blocks of them, after a byte order mark.
std::string mixed_lines() {
  const std::string nul_line = std::string("123") + '\0' + "45-6789\n";
  const std::string lines[] = {
      "123-45-6789\n", "123456789\n", "078-05-1120\n", "078051120\r\n", "123004567\n",
      "123-00-4567\r", "987-65-4320\n", "987654320\n", "123-45-0000\n", "123450000\r\n",
      "666-12-3456\n", "000-12-3456\n", "729-12-3456\n", "912-70-1234\n", "912-49-1234\n",
      "999-99-9999\n", "001-01-0001\n", "123-45-678\n", "1234567890\n", "\n", "\r\n",
      "123 45 6789\n", "123.45.6789\n", "123/45/6789\n", nul_line, "12345678\xb9\n",
      "123-45-6789\xc3\xa9\n", "\xef\xbb\xbf", "abc\n", "123-45-6789 \n", " 123456789\n",
      "728-99-9999\n", "500-50-5000\n", "123-45-6789\r\r\n"};
  // A byte order mark first; a line longer than a block halfway.
  std::string text = "\xef\xbb\xbf";
  for (int round = 0; round < 1500; ++round) {
    if (round == 750) text += std::string(70000, '1') + "\n";
    for (const std::string& line : lines) text += line;
    char number[16];
    std::snprintf(number, sizeof number, round % 2 ? "%03d-%02d-%04d\n" : "%03d%02d%04d\n",
                  round * 7 % 1000, round * 13 % 100, round * 37 % 10000);
    text += number;
  }
  text += "123-45-6789";  // the last line, without a line feed
  return text;
}

void expect_counts_as_rows(bool dated) {
  ScratchDir dir;
  if (dated) {
    write_dated_fixture();
  } else {
    write_fixture();
  }
  write_file("numbers", mixed_lines());
  for (const char* jobs : {"1", "4"}) {
    RunResult quick = run_command(vekscan_command({"-q", "-s", "-j", jobs, "numbers"}));
    RunResult rows = run_command(vekscan_command({"-s", "-j", jobs, "numbers"}));
    EXPECT_EQ(rate_as_n(quick.err), rate_as_n(rows.err)) << "-j " << jobs;
    EXPECT_EQ(quick.status, rows.status) << "-j " << jobs;
    EXPECT_EQ(quick.out, "");
    EXPECT_NE(rows.out, "");
  }
}

TEST(VekscanQuickCount, CountsAsTheRowsCheckUndated) { expect_counts_as_rows(false); }

TEST(VekscanQuickCount, CountsAsTheRowsCheckDated) { expect_counts_as_rows(true); }

}  // namespace
