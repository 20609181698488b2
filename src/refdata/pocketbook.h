#pragma once

#include "refdata/data_file.h"

inline constexpr const char* kPocketbookFileName = "FAKEVEKS.LST";

// Whether a line of the list names the nine digits: its first nine
// characters are theirs.
bool pocketbook_line_names(const char* line, const char* digits);

// Looks the nine digits up in the open list, whose lines start with the nine
// digits of a number that is never valid; the first line that names them
// answers.
Lookup find_pocketbook_number(DataFile* list, const char* digits, DataError* error);
