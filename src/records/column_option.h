#pragma once

// How -c and --born name a column, for vekscan's options and the page alike.

#include <cstddef>

// What is said of a column either refuses.
inline constexpr char kColumnTakes[] = "-c takes a field number from 1, or a header name";
inline constexpr char kBornTakes[] = "--born takes a field number from 1, or a header name";

// text as a whole number up to max; 0 when it is not all digits or is above max.
unsigned long whole_number(const char* text, unsigned long max);

// A column as -c and --born take it: a field number from 1, into *index
// from 0, or, when value is not all digits, a header name (*by_name).
// False for an empty name, and for a number that is 0 or above 1 << 20.
bool take_column(const char* value, std::size_t* index, bool* by_name);
