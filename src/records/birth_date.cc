/*
 * Turns a written birth date into one number, YYYYMMDD. Spaces and tabs are trimmed from both
 * ends, then the length and the separators pick the form: a bare year, eight digits, YYYY-MM-DD,
 * or month/day/year. Whatever was read must still pass the calendar check, and the caller's value
 * is written only on success.
 */
#include "birth_date.h"

#include "refdata/issue_dates.h"

namespace {

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// Exactly n digits at text, as a number.
bool digits(const unsigned char* text, std::size_t n, long* value) {
  long v = 0;
  for (std::size_t k = 0; k < n; ++k) {
    if (!is_digit(text[k])) return false;
    v = v * 10 + (text[k] - '0');
  }
  *value = v;
  return true;
}

// M/D/YYYY, MM/DD/YYYY and the mixes.
bool month_day_year(const unsigned char* text, std::size_t length, long* date) {
  std::size_t first = 0;
  while (first < length && text[first] != '/') ++first;
  // With no slash at all, first is length and second is length + 1: the second >= length test
  // refuses that before the last subtraction could wrap.
  std::size_t second = first + 1;
  while (second < length && text[second] != '/') ++second;
  long month, day, year;
  if (first < 1 || first > 2 || second >= length || second - first - 1 < 1 ||
      second - first - 1 > 2 || length - second - 1 != 4) {
    return false;
  }
  if (!digits(text, first, &month) || !digits(text + first + 1, second - first - 1, &day) ||
      !digits(text + second + 1, 4, &year)) {
    return false;
  }
  *date = year * 10000 + month * 100 + day;
  return true;
}

}  // namespace

bool parse_birth_date(const unsigned char* text, std::size_t length, long* yyyymmdd) {
  while (length > 0 && (text[0] == ' ' || text[0] == '\t')) ++text, --length;
  while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\t')) --length;
  long date = 0;
  long year, month, day;
  bool read = false;
  if (length == 4 && digits(text, 4, &year)) {
    // A year alone counts as its January 1: 1950 gives 19500101.
    date = year * 10000 + 101;
    read = true;
  } else if (length == 8 && digits(text, 8, &date)) {
    read = true;
  } else if (length == 10 && text[4] == '-' && text[7] == '-' && digits(text, 4, &year) &&
             digits(text + 5, 2, &month) && digits(text + 8, 2, &day)) {
    date = year * 10000 + month * 100 + day;
    read = true;
  } else {
    read = month_day_year(text, length, &date);
  }
  // Years below 1000 are refused: 0999-12-31 reads as 9991231, under 10000101.
  if (!read || !is_calendar_date(static_cast<std::uint32_t>(date)) || date < 10000101) return false;
  *yyyymmdd = date;
  return true;
}
