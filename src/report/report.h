#pragma once

// What vek prints for a number, in its order, from the data files in the
// data directory: vek, the page's engine and the library fuzzer all run it.

#include <cstdint>
#include <cstdio>

#include "refdata/data_file.h"
#include "report/printed_lines.h"

// How a run for one argument ended.
enum class Reported {
  answered,      // the answer is on out
  usage,         // no argument, or not nine digits: the usage line is on err
  data_trouble,  // a data file could not be used: its message is on err
};

// vek's run for its argument text (nullptr when there is none): VEKHIGH.DAT
// read first, whatever the argument; the field rules and the highest group;
// the pocketbook list, whose alert sounds alert_tone (nullptr: silent); the
// not-valid line, or the place and the years. What was printed before a
// data file failed stays on out, and out is flushed before err is written.
Reported report_number(std::FILE* out, std::FILE* err, const char* text, void (*alert_tone)());

// "VEK: <what>: <reason>" on err.
void report_trouble(std::FILE* err, const char* what, const char* reason);

// Looks the nine digits up in FAKEVEKS.LST. On the first match the alert
// goes to out and the alert tone sounds.
Lookup check_pocketbook_list(std::FILE* out, const char* digits, DataError* error);

// The line vek prints for where numbers of area were issued, from
// VEKWHERE.LST in the data directory, into text when found.
Lookup find_place_line(std::int16_t area, char text[kPlaceLineSize], DataError* error);

// Prints where numbers of area were issued, from VEKWHERE.LST.
Lookup report_place_of_issue(std::FILE* out, std::int16_t area, DataError* error);

// Prints the year or years in which group was issued in area, from
// VEKWHEN.DAT.
Lookup report_years_of_issue(std::FILE* out, std::int16_t area, std::int16_t group,
                             DataError* error);
