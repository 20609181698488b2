#pragma once

// A text of the input or the data as each row format writes it: TSV's
// escapes, CSV's quotes, a JSON string; always valid UTF-8, and never a
// control character (C0, DEL, C1) as it is but CSV's tab and line ends:
// TSV writes \t, \r, \n and \xHH for each byte of the others, CSV U+FFFD,
// JSON its escapes (\u001b, \u009b).

#include <cstddef>

#include "format.h"

// The most a text grows when the format writes it: JSON's \u00XX for a
// byte, and the quotes around it.
inline constexpr std::size_t kMostGrowth = 6;

// Writes the length bytes of text at at, as format writes a field; a byte
// that starts no UTF-8 character becomes U+FFFD. Returns the end.
char* put_text(char* at, Format format, const unsigned char* text, std::size_t length);
