/*
 * Counts, from text handed over in pieces, how many fields each delimiter would give the first
 * line and the lines after it, then judges whether they make a CSV file with a header. start_look
 * comes first, look_at_text takes the pieces in order, and end_look closes the text; csv_look
 * refuses while the look is still going on. HeaderLook carries all the state between calls. The
 * counts choose the delimiter, and the kept first line is then split by it to find the column and
 * fill the names.
 */
#include "header_look.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "input.h"
#include "shown_text.h"
#include "text_encoding.h"

namespace {

constexpr int delimiter_index(unsigned char c) {
  for (std::size_t d = 0; d < kLookDelimiterCount; ++d) {
    if (static_cast<unsigned char>(kLookDelimiters[d]) == c) return static_cast<int>(d);
  }
  return -1;
}

bool is_blank(unsigned char c, char delimiter) {
  return c == ' ' || (c == '\t' && delimiter != '\t');
}

// Bytes from 0x80 up belong to UTF-8 characters outside ASCII, so a name in another script counts
// as lettered.
bool is_letter(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80;
}

// Closes the current line and clears its counts for the next. The line feed of a CR LF arrives
// here as a second, empty line: line_begun is false then, so it is neither added to after nor
// compared.
void end_line(HeaderLook* look) {
  if (!look->first_done) {
    look->first_done = true;
    for (std::size_t d = 0; d < kLookDelimiterCount; ++d) {
      // One more field than delimiters: a,b;c gives 2 for the comma and for the semicolon, 1 for
      // the tab and the pipe.
      look->first_fields[d] = look->delimiters[d] + 1;
    }
  } else if (look->line_begun) {
    ++look->after;
    for (std::size_t d = 0; d < kLookDelimiterCount; ++d) {
      if (look->delimiters[d] + 1 == look->first_fields[d]) ++look->agree[d];
    }
  }
  std::fill(std::begin(look->delimiters), std::end(look->delimiters), 0);
  // A quote left open ends with its line, so that it cannot hide the delimiters of the next.
  look->quoted = false;
  look->line_begun = false;
  if (look->after == kLookLines) look->looking = false;
}

// Splits the first line by delimiter as the look counts its fields: a
// double quote opens and closes a quoted part, two of them inside one are a
// quote. Hands each field to use(text, length, cut), cut to a record's text.
template <typename Use>
void split_first_line(const HeaderLook& look, char delimiter, Use use) {
  unsigned char field[kTextBytesChecked];
  std::size_t length = 0;
  bool cut = false;
  bool quoted = false;
  for (std::size_t k = 0; k <= look.first_length; ++k) {
    // The end of the line hands on the last field even inside an open quote, so use is called at
    // least once, for an empty line too.
    if (k == look.first_length || (!quoted && look.first[k] == static_cast<unsigned char>(delimiter))) {
      if (!use(field, length, cut)) return;
      length = 0;
      cut = false;
      continue;
    }
    unsigned char c = look.first[k];
    if (c == '"') {
      // Inside quotes, the first of two quotes falls through and is kept, and the second is
      // stepped over: "a""b" gives a"b.
      if (!quoted || k + 1 == look.first_length || look.first[k + 1] != '"') {
        quoted = !quoted;
        continue;
      }
      ++k;
    }
    if (length < sizeof field) {
      field[length++] = c;
    } else {
      cut = true;
    }
  }
}

// The first line's fields are names: none starts with a digit, one at
// least with a letter (blanks and quotes before them aside).
bool names_by(const HeaderLook& look, char delimiter) {
  bool digit = false;
  bool letter = false;
  bool field_start = true;
  bool quoted = false;
  for (std::size_t k = 0; k < look.first_length && !digit; ++k) {
    unsigned char c = look.first[k];
    if (c == '"') {
      quoted = !quoted;
      continue;
    }
    if (!quoted && c == static_cast<unsigned char>(delimiter)) {
      field_start = true;
      continue;
    }
    // Just the first byte of a field that is neither blank nor quote is judged: id,2nd fails by
    // its 2, while id,q2 passes.
    if (!field_start || is_blank(c, delimiter)) continue;
    field_start = false;
    digit = c >= '0' && c <= '9';
    letter = letter || is_letter(c);
  }
  return letter && !digit;
}

// A name that looks like a Social Security Number's: its ASCII letters and
// digits, lower case, start or end with "ssn" or hold "socialsec".
bool ssn_like(const unsigned char* name, std::size_t length) {
  // Emp. SSN folds to empssn and passes. Folding never lengthens a name, so one of up to
  // kTextBytesChecked bytes fits.
  char folded[kTextBytesChecked];
  std::size_t n = 0;
  for (std::size_t k = 0; k < length; ++k) {
    unsigned char c = name[k];
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + ('a' - 'A'));
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) folded[n++] = static_cast<char>(c);
  }
  std::string_view text(folded, n);
  return text.starts_with("ssn") || text.ends_with("ssn") ||
         text.find("socialsec") != std::string_view::npos;
}

// Whether -c takes the name as it is shown: not empty, not all digits (a
// field number), and every byte safe to show as it is.
bool takes_name(const unsigned char* name, std::size_t length, bool cut, std::size_t room) {
  // Refusing a length equal to room leaves a zero byte after the copied name, as csv_look clears
  // the array first.
  if (cut || length == 0 || length >= room) return false;
  bool digits = true;
  for (std::size_t k = 0; k < length; ++k) digits = digits && name[k] >= '0' && name[k] <= '9';
  if (digits) return false;
  char shown[4 * kTextBytesChecked + 4];
  shown_text(name, length, shown, sizeof shown);
  return std::strlen(shown) == length && std::memcmp(shown, name, length) == 0;
}

}  // namespace

void start_look(HeaderLook* look) {
  look->looking = true;
  look->first_done = false;
  look->first_too_long = false;
  look->quoted = false;
  look->line_begun = false;
  look->bytes = 0;
  look->after = 0;
  look->first_length = 0;
  std::fill(std::begin(look->delimiters), std::end(look->delimiters), 0);
  std::fill(std::begin(look->first_fields), std::end(look->first_fields), 0);
  std::fill(std::begin(look->agree), std::end(look->agree), 0);
}

void look_at_text(HeaderLook* look, const unsigned char* text, std::size_t length,
                  Encoding encoding) {
  if (!look->looking) return;
  std::size_t n = std::min(length, kLookBytes - look->bytes);
  for (std::size_t k = 0; k < n && look->looking; ++k) {
    unsigned char c = text[k];
    if (c == '\n' || c == '\r') {
      end_line(look);
      if (look->first_too_long) look->looking = false;
      continue;
    }
    if (!look->first_done) {
      unsigned char utf8[3];
      std::size_t size = to_utf8(encoding, c, utf8);
      if (look->first_length + size > sizeof look->first) {
        look->first_too_long = true;
      } else {
        std::memcpy(look->first + look->first_length, utf8, size);
        look->first_length += size;
      }
    }
    // A line of spaces and tabs alone stays blank, even if tabs separate the fields; a line of
    // commas alone does not.
    if (c != ' ' && c != '\t') look->line_begun = true;
    if (c == '"') {
      look->quoted = !look->quoted;
      continue;
    }
    int d = look->quoted ? -1 : delimiter_index(c);
    if (d >= 0) ++look->delimiters[d];
  }
  look->bytes += n;
  if (look->bytes == kLookBytes) look->looking = false;
}

void end_look(HeaderLook* look) {
  if (!look->looking) return;
  // An empty text still gets a first line, of one field, which csv_look then refuses.
  if (look->line_begun || !look->first_done) end_line(look);
  look->looking = false;
}

bool csv_look(const HeaderLook& look, CsvLook* found, CsvHeader* names) {
  if (look.looking || !look.first_done || look.first_too_long) return false;
  int best = -1;
  for (std::size_t d = 0; d < kLookDelimiterCount; ++d) {
    std::size_t fields = look.first_fields[d];
    // A header alone, with no line after it, is taken as one.
    bool most_agree = look.after == 0 || 2 * look.agree[d] > look.after;
    if (fields < 2 || !most_agree || !names_by(look, kLookDelimiters[d])) continue;
    // Only strictly more fields replace best, so a tie stays with the earlier delimiter.
    if (best < 0 || fields > look.first_fields[best]) best = static_cast<int>(d);
  }
  if (best < 0) return false;
  const char delimiter = kLookDelimiters[best];
  *found = CsvLook{delimiter, look.first_fields[best], 0, false, 0, {}};
  names->any = true;
  names->count = 0;
  names->more_fields = false;
  std::size_t used = 0;
  std::size_t column = kNoColumn;
  std::size_t field = 0;
  // Goes through the whole line, past the fields that are kept, since the column sought may lie
  // beyond them.
  split_first_line(look, delimiter, [&](const unsigned char* text, std::size_t length, bool cut) {
    if (column == kNoColumn && ssn_like(text, length)) {
      column = field;
      found->by_name = takes_name(text, length, cut, sizeof found->name);
      if (found->by_name) std::memcpy(found->name, text, length);
      found->name_length = found->by_name ? length : 0;
    }
    if (field < kKeptFields) {
      // Once kKeptBytes are used up, room is 0: a later field that is not empty is recorded with
      // length 0 and marked cut.
      std::size_t room = std::min(kKeptBytes - used, kTextBytesChecked);
      std::size_t kept = std::min(length, room);
      std::memcpy(names->bytes + used, text, kept);
      names->fields[field] = Field{static_cast<std::uint32_t>(used),
                                   static_cast<std::uint16_t>(kept), cut || kept < length};
      used += kept;
      names->count = field + 1;
    } else {
      names->more_fields = true;
    }
    ++field;
    return true;
  });
  if (column == kNoColumn) {
    // The first: its name is the first field's.
    column = 0;
    const Field& f = names->fields[0];
    found->by_name = takes_name(names->bytes + f.offset, f.length, f.cut, sizeof found->name);
    if (found->by_name) std::memcpy(found->name, names->bytes + f.offset, f.length);
    found->name_length = found->by_name ? f.length : 0;
  }
  found->column = column;
  return true;
}
