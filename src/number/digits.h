#pragma once

#include <cstddef>

// At most this many characters of the argument are looked at.
inline constexpr std::size_t kDigitsExamined = 32;

// A number has exactly this many digits.
inline constexpr std::size_t kNumberDigits = 9;

// Keeps the ASCII digits among the first kDigitsExamined characters of text
// and returns them as a NUL-terminated string. The string lives in one static
// store that the next call overwrites.
const char* extract_digits(const char* text);

// The same into the caller's store, of a text of length characters that a
// NUL may end sooner; returns how many digits it kept.
std::size_t extract_digits_into(const char* text, std::size_t length,
                                char store[kDigitsExamined + 1]);
