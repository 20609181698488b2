#pragma once

// The holder's birth date, as exports write it.

#include <cstddef>

// Reads YYYY-MM-DD, MM/DD/YYYY (month and day of one digit too), YYYYMMDD or
// a bare year YYYY (its first day), with spaces or tabs around, into
// yyyymmdd. False when it is none of those or no day of the calendar.
bool parse_birth_date(const unsigned char* text, std::size_t length, long* yyyymmdd);
