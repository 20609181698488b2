#pragma once

// UTF-8 as input is checked: inline, as the row writer calls it for each
// character of 0x80 and above.

#include <cstddef>
#include <cstdint>
#include <cstring>

// Whether c starts a UTF-8 character: of *size bytes, the second of them
// from low to high.
inline bool utf8_lead(unsigned char c, std::size_t* size, unsigned char* low,
                      unsigned char* high) {
  *low = 0x80;
  *high = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    *size = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    *size = 3;
    if (c == 0xE0) *low = 0xA0;   // no overlong forms
    if (c == 0xED) *high = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    *size = 4;
    if (c == 0xF0) *low = 0x90;
    if (c == 0xF4) *high = 0x8F;  // nothing above U+10FFFF
  } else {
    return false;
  }
  return true;
}

// Whether text[0, length) is the start of a UTF-8 character, whole or not.
inline bool utf8_prefix(const unsigned char* text, std::size_t length, std::size_t* size) {
  unsigned char low;
  unsigned char high;
  if (!utf8_lead(text[0], size, &low, &high)) return false;
  if (length >= 2 && (text[1] < low || text[1] > high)) return false;
  for (std::size_t k = 2; k < length && k < *size; ++k) {
    if (text[k] < 0x80 || text[k] > 0xBF) return false;
  }
  return true;
}

// The length of the valid UTF-8 sequence at text[0, length), or 0 when
// there is none.
inline std::size_t utf8_sequence(const unsigned char* text, std::size_t length) {
  std::size_t size;
  if (!utf8_prefix(text, length, &size) || length < size) return 0;
  return size;
}

// Whether text[0, length), shorter than its character, starts one: a
// character cut short by the end of what is kept.
inline bool utf8_sequence_start(const unsigned char* text, std::size_t length) {
  std::size_t size;
  return utf8_prefix(text, length, &size) && length < size;
}

// The first byte of text[from, size) that is not UTF-8: its index, or size
// when there is none. A character that size cuts short is not counted:
// *tail is how many of its bytes end the text, 0 when none. A word at a
// time where the text is ASCII.
inline std::size_t first_not_utf8(const unsigned char* text, std::size_t from, std::size_t size,
                                  std::size_t* tail) {
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  *tail = 0;
  std::size_t k = from;
  while (k < size) {
    for (; k + 8 <= size; k += 8) {
      std::uint64_t word;
      std::memcpy(&word, text + k, 8);
      if ((word & kHighs) != 0) break;
    }
    while (k < size && text[k] < 0x80) ++k;
    if (k == size) break;
    std::size_t length = utf8_sequence(text + k, size - k);
    if (length == 0 && size - k < 4 && utf8_sequence_start(text + k, size - k)) {
      *tail = size - k;
      return size;
    }
    if (length == 0) return k;
    k += length;
  }
  return size;
}
