/*
 * Turns the text of one list into a table of high groups indexed by area, with the list's date.
 * The text is split into lines, and the first character that isn't blank decides each line's kind:
 * a digit means pairs, "AS OF" elsewhere means the date, and other lines are skipped. The small
 * readers share a cursor, at, which they move past what they accept. The first error ends the
 * parse with a message, leaving the list partly filled.
 */
#include "ssa_list.h"

#include "whole_file.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads n digits at text[*at]; false unless all n are digits.
bool take_digits(std::string_view text, std::size_t* at, std::size_t n, int* value) {
  // On failure neither *at nor *value changes; take_small_number relies on this when it tries for
  // a second digit.
  if (*at + n > text.size()) return false;
  int v = 0;
  for (std::size_t k = 0; k < n; ++k) {
    char c = text[*at + k];
    if (!is_digit(c)) return false;
    v = v * 10 + (c - '0');
  }
  *at += n;
  *value = v;
  return true;
}

// One or two digits.
bool take_small_number(std::string_view text, std::size_t* at, int* value) {
  if (!take_digits(text, at, 1, value)) return false;
  int more;
  // For "12/" the first digit gives 1 and the second 1 * 10 + 2 = 12; for "7/" the second try
  // fails and 7 stands.
  if (take_digits(text, at, 1, &more)) *value = *value * 10 + more;
  return true;
}

std::string where(const std::string& file, int line) {
  return file + ":" + std::to_string(line) + ": ";
}

// "AS OF m/dd/yy" with its month, day and two-digit year of this century.
bool parse_date(std::string_view line, std::size_t at, int* date) {
  while (at < line.size() && is_blank(line[at])) ++at;
  int month, day, year;
  // The size test comes before line[at++], which both checks the slash and steps over it.
  if (!take_small_number(line, &at, &month) || at >= line.size() || line[at++] != '/') return false;
  if (!take_small_number(line, &at, &day) || at >= line.size() || line[at++] != '/') return false;
  if (!take_digits(line, &at, 2, &year)) return false;
  // Refuses a four-digit year: "2003" would be read as 20, with "03" left over. "11/03/03" passes
  // and becomes 20031103.
  if (at < line.size() && !is_blank(line[at])) return false;
  if (month < 1 || month > 12 || day < 1 || day > 31) return false;
  *date = (2000 + year) * 10000 + month * 100 + day;
  return true;
}

// A line of pairs: "AAA GG" or "AAA GG*", any number of them.
bool parse_pairs(std::string_view line, const std::string& file, int line_number, SsaList* list,
                 std::string* error) {
  std::size_t at = 0;
  for (;;) {
    while (at < line.size() && is_blank(line[at])) ++at;
    if (at == line.size()) return true;
    std::size_t start = at;
    int area, group;
    // Exactly three digits keep area within 0 to 999, the slots of the arrays indexed below.
    bool ok = take_digits(line, &at, 3, &area) && at < line.size() && is_blank(line[at]);
    while (ok && at < line.size() && is_blank(line[at])) ++at;
    ok = ok && take_digits(line, &at, 2, &group);
    if (ok && at < line.size() && line[at] == '*') ++at;
    // A pair must end here, so "001 123" is refused rather than read as group 12.
    ok = ok && (at == line.size() || is_blank(line[at]));
    if (!ok) {
      // Show as much as a pair would take, and a little more.
      *error = where(file, line_number) + "malformed pair at \"" +
               std::string(line.substr(start, 8)) + "\"";
      return false;
    }
    // Zero marks an area not yet named in high, so a stored group 0 would defeat the test for
    // duplicates below.
    if (group == 0) {
      *error = where(file, line_number) + "area " + std::string(line.substr(start, 3)) +
               " has group 00, which is never issued";
      return false;
    }
    if (list->high[area] != 0) {
      *error = where(file, line_number) + "area " + std::string(line.substr(start, 3)) +
               " named twice (first on line " + std::to_string(list->line[area]) + ")";
      return false;
    }
    list->high[area] = static_cast<std::int16_t>(group);
    list->line[area] = line_number;
  }
}

}  // namespace

bool parse_ssa_list(std::string_view text, const std::string& file, SsaList* list,
                    std::string* error) {
  // Clears whatever the list held before; entries left in high would be reported as areas named
  // twice.
  list->file = file;
  list->date = 0;
  list->high.fill(0);
  list->line.fill(0);
  int line_number = 0;
  int date_line = 0;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::size_t first = 0;
    while (first < line.size() && is_blank(line[first])) ++first;
    if (first == line.size()) continue;
    // A line of prose that starts with a digit is therefore refused as a malformed pair, not
    // skipped.
    if (is_digit(line[first])) {
      if (!parse_pairs(line, file, line_number, list, error)) return false;
      continue;
    }
    std::size_t as_of = line.find("AS OF");
    if (as_of == std::string_view::npos) continue;  // prose
    if (date_line != 0) {
      *error = where(file, line_number) + "a second \"AS OF\" date (first on line " +
               std::to_string(date_line) + ")";
      return false;
    }
    // 5 is the length of "AS OF"; parse_date skips the blanks after it.
    if (!parse_date(line, as_of + 5, &list->date)) {
      *error = where(file, line_number) + "malformed date after \"AS OF\"";
      return false;
    }
    date_line = line_number;
  }
  if (date_line == 0) {
    *error = file + ": no \"AS OF m/dd/yy\" date line";
    return false;
  }
  return true;
}

bool read_ssa_list(const std::string& path, SsaList* list, std::string* error) {
  std::string text;
  return read_whole_file(path, &text, error) && parse_ssa_list(text, path, list, error);
}
