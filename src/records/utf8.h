#pragma once

// UTF-8 as input is checked: inline, as the row writer calls it for each
// character of 0x80 and above.

#include <cstddef>

// The length of the valid UTF-8 sequence at text[0, length), or 0 when
// there is none.
inline std::size_t utf8_sequence(const unsigned char* text, std::size_t length) {
  unsigned char c = text[0];
  std::size_t size;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    size = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    size = 3;
    if (c == 0xE0) low = 0xA0;   // no overlong forms
    if (c == 0xED) high = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    size = 4;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  if (length < size || text[1] < low || text[1] > high) return 0;
  for (std::size_t k = 2; k < size; ++k) {
    if (text[k] < 0x80 || text[k] > 0xBF) return 0;
  }
  return size;
}
