/*
 * Finds the place text for an area by scanning range lines until one decides. Each line is split
 * in place, so its fields point into list_line and last only until the next read; the answer is
 * copied out before then.
 */
#include "refdata/place.h"

#include <cstdio>
#include <cstring>

#include "number/decimal_field.h"

bool split_place_line(char* line, PlaceLine* fields) {
  char* first = std::strchr(line, ':');
  if (first == nullptr) return false;
  char* second = std::strchr(first + 1, ':');
  if (second == nullptr) return false;
  *first = '\0';
  *second = '\0';
  *fields = PlaceLine{line, first + 1, second + 1};
  return true;
}

bool place_line_decides(char* line, std::int16_t area, const char** place) {
  *place = nullptr;
  PlaceLine range;
  if (!split_place_line(line, &range)) return false;
  // With ranges 1 to 3 and 5 to 7, area 4 passes the first and stops at the second, whose low
  // bound 5 leaves the place null.
  if (decimal_field_value(range.high) < area) return false;
  // The first range that reaches the area decides: a gap prints nothing.
  if (decimal_field_value(range.low) <= area) *place = range.place;
  return true;
}

Lookup find_place_of_issue(DataFile* list, std::int16_t area, PlaceOfIssue* place,
                           DataError* error) {
  const char* found = nullptr;
  bool read =
      scan_list_lines(list, error, [&] { return place_line_decides(list_line, area, &found); });
  // Tested first, because a failed scan also leaves found null.
  if (!read) return Lookup::failed;
  if (found == nullptr) return Lookup::not_found;
  // The place lies inside list_line, so it fits.
  std::snprintf(place->text, sizeof place->text, "%s", found);
  return Lookup::found;
}

