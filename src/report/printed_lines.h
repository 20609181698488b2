#pragma once

// Every line vek prints, word for word: its answers on standard output, its
// usage line and its messages on standard error. vek, the page's engine and
// the library fuzzer all print from here, so that they cannot drift apart.

#include <cstddef>

#include "refdata/data_file.h"
#include "refdata/list_file.h"
#include "refdata/years.h"

// To standard error, status 1, for anything but nine digits.
inline constexpr const char* kUsageLine = "Usage: VEK 123-45-6789\n";

// The answer for a number that fails a rule or is listed.
inline constexpr const char* kNotValidLine = "\n*** THIS SOCIAL SECURITY NUMBER IS NOT VALID ***\n";

// Before the not-valid line, for a number on the pocketbook list.
inline constexpr const char* kPocketbookAlert =
    "\nALERT:  This VEK is a \"pocketbook\" number, and is not valid.\n"
    "See README.TXT for details.\n";

// Room for the place line: its words, a place of up to a list line, the NUL.
inline constexpr std::size_t kPlaceLineSize = 64 + kLineBufferSize;

// The line vek prints for a place text, which brings its own line feed
// when its list line had one: a place from a 127-byte piece of a longer
// line has none, and no blank line follows it.
void format_place_line(const char* place, char text[kPlaceLineSize]);

// Room for the years line: its words and two years.
inline constexpr std::size_t kYearsLineSize = 96;

// The line vek prints for the years: "1936-2003" or one year alone.
void format_years_line(const YearsOfIssue& years, char text[kYearsLineSize]);

// Room for a message: the program's name, a data file's path, a reason.
inline constexpr std::size_t kMessageLineSize = kDataPathSize + kReasonSize + 160;

// "VEK: <what>: <reason>": a data file that cannot be used, or standard
// output that could not be written.
void format_message_line(const char* what, const char* reason, char text[kMessageLineSize]);
