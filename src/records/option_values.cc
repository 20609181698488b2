/*
 * Turns option values into the settings they name, and tables of names into text for messages.
 * Format and encoding names go through one exact, case-sensitive search whose index picks from a
 * parallel array; a refused name leaves the caller's setting as it was. Nothing is printed here: a
 * refusal shows only as false or 0.
 */
#include "option_values.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "records/answer_names.h"
#include "vek/vek.h"

namespace {

// The index of value in names, or -1.
int name_index(const char* value, const char* const* names, int count) {
  for (int k = 0; k < count; ++k) {
    if (std::strcmp(value, names[k]) == 0) return k;
  }
  return -1;
}

}  // namespace

bool format_named(const char* value, Format* format) {
  constexpr const char* kNames[] = {"tsv", "csv", "jsonl"};
  constexpr Format kFormats[] = {Format::tsv, Format::csv, Format::jsonl};
  // The 3 is the length of both arrays and must grow with them.
  int k = name_index(value, kNames, 3);
  if (k >= 0) *format = kFormats[k];
  return k >= 0;
}

// The Unicode names also as they are often spelt, with a hyphen.
bool encoding_named(const char* value, Encoding* encoding) {
  constexpr const char* kNames[] = {"utf8",    "latin1",  "cp1252", "utf16",   "utf16le",
                                    "utf16be", "utf-8",   "utf-16", "utf-16le", "utf-16be"};
  constexpr Encoding kEncodings[] = {Encoding::utf8,    Encoding::latin1,  Encoding::cp1252,
                                     Encoding::utf16,   Encoding::utf16le, Encoding::utf16be,
                                     Encoding::utf8,    Encoding::utf16,   Encoding::utf16le,
                                     Encoding::utf16be};
  // The index found here is used in kEncodings too, so a new spelling goes into both arrays at the
  // same place: "utf-16" is at 7, and kEncodings[7] is utf16.
  int k = name_index(value, kNames, static_cast<int>(std::size(kNames)));
  if (k >= 0) *encoding = kEncodings[k];
  return k >= 0;
}

unsigned answer_bit(const char* name, std::size_t length) {
  auto is = [&](const char* known) {
    // The name may lie inside a comma list with no null at its end, so the lengths are compared
    // first; that also keeps a mere prefix from matching.
    return std::strlen(known) == length && std::strncmp(name, known, length) == 0;
  };
  for (int k = 0; k < VEK_VERDICT_COUNT; ++k) {
    if (is(kVerdictNames[k])) return 1u << k;
  }
  for (int k = 0; k < VEK_TODAY_COUNT; ++k) {
    if (is(kTodayNames[k])) return 1u << (kOnlyToday + k);
  }
  return 0;
}

NameList name_list(const char* const* names, int count) {
  NameList list{""};
  for (int k = 0; k < count; ++k) {
    std::size_t used = std::strlen(list.text);
    // A list too long for text is cut but still ends in a null, so used stays below the size and
    // the room left never reaches 0.
    std::snprintf(list.text + used, sizeof list.text - used, "%s%s", k > 0 ? ", " : "", names[k]);
  }
  return list;
}

bool output_named(const char* value, bool dash_is_none, const char** output) {
  *output = dash_is_none && std::strcmp(value, "-") == 0 ? nullptr : value;
  return *value != '\0';
}
