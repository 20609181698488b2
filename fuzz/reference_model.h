#pragma once

// The reading rules restated plainly on whole strings, with none of the
// program's buffers: what each fuzz target compares the program against.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The bytes a list delivers in text mode: no carriage returns, nothing from
// the first Ctrl-Z on.
std::string text_mode_bytes(std::string_view raw);

// Every line the scan loop examines, as the line buffer holds it: pieces of
// at most 127 characters, cut at each line feed (which stays with its piece);
// a last piece shorter than 127 with no line feed is never examined.
std::vector<std::string> examined_lines(std::string_view text);

// The text up to its first NUL, as the C string functions see it.
std::string_view up_to_nul(std::string_view text);

// Skip white space, take a sign, then digits; keep the low 16 bits, signed.
std::int16_t model_decimal_field(std::string_view text);

// Position in the issuing order: odd 01-09, even 10-98, even 02-08, odd 11-99.
int model_group_rank(int group);

// The year a two-digit year of issue stands for: 1936 to 2035.
int model_full_year(int two_digits);
