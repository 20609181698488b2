#pragma once

// The bytes of older exports as UTF-8: ISO 8859-1 maps each byte to the
// code point of its value; cp1252 differs in 0x80 to 0x9F, where five bytes
// stand for nothing and become U+FFFD.

#include <cstddef>
#include <cstdint>

#include "format.h"

// cp1252's 0x80 to 0x9F.
inline constexpr std::uint16_t kCp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// The byte as UTF-8 into out, in 1 to 3 bytes; UTF-8 input is kept as it
// is, and so is UTF-16's, decoded into UTF-8 as it is read.
inline std::size_t to_utf8(Encoding encoding, unsigned char byte, unsigned char out[3]) {
  if (byte < 0x80 || (encoding != Encoding::latin1 && encoding != Encoding::cp1252)) {
    out[0] = byte;
    return 1;
  }
  std::uint32_t code = encoding == Encoding::cp1252 && byte < 0xA0 ? kCp1252High[byte - 0x80] : byte;
  if (code < 0x800) {
    out[0] = static_cast<unsigned char>(0xC0 | code >> 6);
    out[1] = static_cast<unsigned char>(0x80 | (code & 0x3F));
    return 2;
  }
  out[0] = static_cast<unsigned char>(0xE0 | code >> 12);
  out[1] = static_cast<unsigned char>(0x80 | (code >> 6 & 0x3F));
  out[2] = static_cast<unsigned char>(0x80 | (code & 0x3F));
  return 3;
}
