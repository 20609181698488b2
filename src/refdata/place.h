#pragma once

#include <cstdint>
#include <cstdio>

#include "refdata/data_file.h"

inline constexpr const char* kPlaceFileName = "VEKWHERE.LST";

// Prints where numbers of area were issued, from the first line of
// VEKWHERE.LST ("low:high:place") whose high bound reaches the area, when its
// low bound does too. Lines stand in ascending order of their high bound.
Lookup report_place_of_issue(std::FILE* out, std::int16_t area, DataError* error);

// One line of the place list split in place at its first two colons.
struct PlaceLine {
  const char* low;
  const char* high;
  const char* place;  // the rest of the line, with its line feed
};

// Splits line, writing NULs over its first two colons. False when the line
// lacks either colon, and so is no range.
bool split_place_line(char* line, PlaceLine* fields);
