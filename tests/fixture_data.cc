/*
 * Builds the small data files the tests load, from literal text and from helpers that encode high
 * groups, years and dates. The dated fixture is the plain one written first, with VEKHIGH.DAT then
 * replaced by a dated copy and VEKDATES.DAT added.
 */
#include "fixture_data.h"

#include "scratch_dir.h"

int fixture_high_group(int area) {
  switch (area) {
    case 5: return 0;      // nothing issued yet
    case 123: return 45;
    case 728: return 3;
    default: return 99;
  }
}

const std::string kPocketbook =
    "078051120 Woolworth wallet card\r\n"
    "123004567 listed although its group is 00\r\n"
    "987654320\r\n"
    "078051120 listed twice\r\n";

const std::string kPlaces =
    "001:003:New Hampshire\n"
    "004:007:Maine\n"
    "one colon: not a range\n"
    "no colon, not a range either\n"
    "050:134:New York\n"
    "135:158:New Jersey\n"
    "700:728:the Railroad Retirement Board\n";

std::string fixture_years() {
  // Each record is an area, the last group it covers, and two-digit first and last years: {123,
  // 45, 98, 3} runs from 1998 to 2003.
  return year_file({
      {123, 9, 36, 50},
      {123, 44, 51, 52},
      {123, 45, 98, 3},
      {135, 99, 70, 70},
      {200, 9, 60, 61},
      {728, 3, 37, 63},
  });
}

void write_fixture(const std::string& dir) {
  write_file(dir + "/VEKHIGH.DAT", high_group_file(737, fixture_high_group));
  write_file(dir + "/FAKEVEKS.LST", kPocketbook);
  write_file(dir + "/VEKWHERE.LST", kPlaces);
  write_file(dir + "/VEKWHEN.DAT", fixture_years());
}

void write_dated_fixture(const std::string& dir) {
  write_fixture(dir);
  // This date must equal the newest list date below, or vek_open refuses the data.
  write_file(dir + "/VEKHIGH.DAT", high_group_file(737, fixture_high_group, "20100301"));
  IssueDates dates = undated({20100104, 20100201, 20100301});
  for (int area = 1; area <= 728; ++area) {
    if (area != 5 && area != 123 && area != 728 && area != 666) date_groups(&dates, area, 99, 0);
  }
  date_groups(&dates, 123, 41, 0);
  date_groups(&dates, 123, 45, 1);
  date_groups(&dates, 728, 1, 0);
  date_groups(&dates, 728, 3, 2);
  write_file(dir + "/VEKDATES.DAT", issue_dates_file(dates));
}
