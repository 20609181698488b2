#pragma once

#include <cstdio>

#include "refdata/data_file.h"

inline constexpr const char* kPocketbookFileName = "FAKEVEKS.LST";

inline constexpr const char* kPocketbookAlert =
    "\nALERT:  This VEK is a \"pocketbook\" number, and is not valid.\n"
    "See README.TXT for details.\n";

// Looks the nine digits up in FAKEVEKS.LST, whose lines start with the nine
// digits of a number that is never valid. On the first match the alert goes
// to out and the alert tone sounds.
Lookup check_pocketbook_list(std::FILE* out, const char* digits, DataError* error);

// Two tones, 750 Hz then 500 Hz, a quarter of a second each.
void play_alert_tone();
