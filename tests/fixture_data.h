#pragma once

// The small data set the tests run the program and the library on.

#include <string>

// In the fixture: area 123's high group is 45, area 005 has nothing issued,
// area 728's is 03, every other area's 99. 078051120, 123004567 and
// 987654320 are pocketbook numbers. 050-134 is New York, 135-158 New Jersey.
// Area 123's groups: 01-09 in 1936-1950, to 44 in 1951-1952, to 45 in
// 1998-2003. So 123-45-6789 is valid, and 078-05-1120 is valid but listed.
extern const std::string kPocketbook;
extern const std::string kPlaces;
int fixture_high_group(int area);
std::string fixture_years();

// Writes the four files into dir.
void write_fixture(const std::string& dir = ".");

// The fixture, its VEKHIGH.DAT dated 20100301, and a dating file of three
// lists, 20100104, 20100201 and 20100301: area 123's groups to 41 on the
// first, 43 and 45 together on the second; area 728's 01 on the first and 03
// on the third; every other area to 728 but 005 and 666 all on the first.
void write_dated_fixture(const std::string& dir = ".");
