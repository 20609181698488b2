#pragma once

// The tables rows are written from, made before the run: the names padded
// to one move each, the digit pairs, the reasons of each set of reason bits
// and the JSON keys. The writer is rows.cc.

#include <cstddef>
#include <cstdint>

#include "answer_names.h"
#include "rows.h"

// The names of a fixed table, each padded to one move of fixed size, with
// its length known before the run.
inline constexpr std::size_t kNamePad = 16;

template <std::size_t N>
struct PaddedNames {
  char text[N][kNamePad];
  std::size_t length[N];
};

template <std::size_t N>
constexpr PaddedNames<N> padded_names(const char* const (&names)[N]) {
  PaddedNames<N> padded{};
  for (std::size_t k = 0; k < N; ++k) {
    std::size_t n = 0;
    for (; names[k][n] != '\0'; ++n) padded.text[k][n] = names[k][n];
    padded.length[k] = n;
  }
  return padded;
}

template <std::size_t N>
constexpr bool all_fit(const char* const (&names)[N]) {
  for (const char* name : names) {
    std::size_t n = 0;
    while (name[n] != '\0') ++n;
    if (n >= kNamePad) return false;
  }
  return true;
}
static_assert(all_fit(kVerdictNames) && all_fit(kTodayNames), "each name is one move");

inline constexpr auto kVerdicts = padded_names(kVerdictNames);
inline constexpr auto kToday = padded_names(kTodayNames);

// "00" to "99": two digits a division, as a row writes a dozen fields of them.
struct DigitPairs {
  char text[200];
};

constexpr DigitPairs digit_pairs() {
  DigitPairs pairs{};
  for (int k = 0; k < 100; ++k) {
    pairs.text[2 * k] = static_cast<char>('0' + k / 10);
    pairs.text[2 * k + 1] = static_cast<char>('0' + k % 10);
  }
  return pairs;
}
inline constexpr DigitPairs kDigitPairs = digit_pairs();

// The reasons as rows give them, for each set of reason bits: "area,group"
// and so on, and in JSON the array's inside; with their lengths.
struct ReasonTexts {
  char plain[kReasonSets][64];
  char json[kReasonSets][80];
  std::uint8_t plain_length[kReasonSets];
  std::uint8_t json_length[kReasonSets];
};

// Built on first use.
const ReasonTexts& reason_texts();

// "name": for each column, as JSON lines give the keys.
struct JsonKeys {
  char text[kColumnCount][24];
  std::size_t length[kColumnCount];
};

constexpr JsonKeys json_keys() {
  JsonKeys keys{};
  for (std::size_t k = 0; k < kColumnCount; ++k) {
    std::size_t n = 0;
    keys.text[k][n++] = '"';
    for (const char* c = kColumns[k].name; *c != '\0'; ++c) keys.text[k][n++] = *c;
    keys.text[k][n++] = '"';
    keys.text[k][n++] = ':';
    keys.length[k] = n;
  }
  return keys;
}
inline constexpr JsonKeys kJsonKeys = json_keys();
