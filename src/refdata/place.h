#pragma once

#include <cstdint>
#include <cstdio>

#include "refdata/data_file.h"
#include "refdata/list_file.h"

inline constexpr const char* kPlaceFileName = "VEKWHERE.LST";

// The place text of the line that answers: the rest of the line after its
// second colon, with the line's line feed when the line had one, up to the
// first NUL.
struct PlaceOfIssue {
  char text[kLineBufferSize];
};

// Finds where numbers of area were issued, in the open list: the first line
// ("low:high:place") whose high bound reaches the area answers, when its low
// bound does too. Lines stand in ascending order of their high bound.
Lookup find_place_of_issue(DataFile* list, std::int16_t area, PlaceOfIssue* place,
                           DataError* error);

// The lookup's rule for one line, which it splits in place: true when the
// lookup for area stops at the line, the first range whose high bound
// reaches the area; *place is then the place text when the low bound reaches
// it too, else nullptr.
bool place_line_decides(char* line, std::int16_t area, const char** place);

// One line of the place list split in place at its first two colons.
struct PlaceLine {
  const char* low;
  const char* high;
  const char* place;  // the rest of the line, with its line feed
};

// Splits line, writing NULs over its first two colons. False when the line
// lacks either colon, and so is no range.
bool split_place_line(char* line, PlaceLine* fields);
