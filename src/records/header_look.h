#pragma once

// Whether lines read as numbers, one a line, are a CSV file with a header,
// from the first lines the line reader reads anyway: no second pass, and
// no more than a few KiB kept. The rule: a first line of two fields or
// more split by a comma, semicolon, tab or pipe (outside double quotes),
// none of which starts with a digit and one at least with a letter; and
// more than half of the next lines that are not blank, up to kLookLines of
// them in the first kLookBytes, with as many fields. Of the delimiters
// that pass, the one that splits the first line into the most fields.

#include <cstddef>
#include <cstdint>

#include "format.h"

// The delimiters looked for, in the order a tie is settled.
inline constexpr char kLookDelimiters[] = {',', ';', '\t', '|'};
inline constexpr std::size_t kLookDelimiterCount = sizeof kLookDelimiters;
inline constexpr std::size_t kLookLines = 16;
inline constexpr std::size_t kLookBytes = 64 * 1024;
// A first line longer than this is no header the look knows.
inline constexpr std::size_t kLookFirstLine = 4096;

struct HeaderLook {
  bool looking;         // the text read goes through look_at_text
  bool first_done;      // the first line has ended
  bool first_too_long;
  bool quoted;          // in the current line
  bool line_begun;      // the current line has a byte that is not blank
  std::size_t bytes;    // of text looked at
  std::size_t after;    // lines after the first, not blank, ended
  std::size_t delimiters[kLookDelimiterCount];    // in the current line
  std::size_t first_fields[kLookDelimiterCount];  // of the first line
  std::size_t agree[kLookDelimiterCount];         // lines after it with as many
  std::size_t first_length;
  unsigned char first[kLookFirstLine];            // the first line, as UTF-8
};

// Ready to look at a file's text from its start.
void start_look(HeaderLook* look);

// The next bytes of the text, as read: in encoding when that is Latin-1 or
// cp1252, else UTF-8. The first line is kept as UTF-8.
void look_at_text(HeaderLook* look, const unsigned char* text, std::size_t length,
                  Encoding encoding);

// The end of the text: a last line without its line end counts.
void end_look(HeaderLook* look);

// What the look found, when the lines look like CSV: the delimiter, the
// header's first names (as a CsvHeader holds them), and the column a -c
// would name: the first whose name looks like a Social Security Number's
// (ssn, SSN_2, "Social Security #"...), else the first.
struct CsvHeader;
struct CsvLook {
  char delimiter;
  std::size_t fields;  // of the header
  std::size_t column;  // from 0
  // The column's name as -c takes it, unless it is empty, all digits, cut or
  // not safe to show (a control byte, a byte that is not UTF-8): then none,
  // and the column's number is given.
  bool by_name;
  std::size_t name_length;
  char name[80];
};

// False when the look is not over, or the lines do not look like CSV with a
// header. names gets the header's names for a message.
bool csv_look(const HeaderLook& look, CsvLook* found, CsvHeader* names);
