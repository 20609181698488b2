#pragma once

#include <cstdint>

// The number at the start of text: leading white space skipped, an optional
// sign, then decimal digits up to the first other character. No digits give 0.
// The value keeps its low 16 bits, read as a signed 16-bit integer, however
// many digits there are.
std::int16_t decimal_field_value(const char* text);
