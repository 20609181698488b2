/*
 * Joins the reason names for each set of reason bits once, on the first call, so that later
 * callers find a text and its length by index; the static's initializer runs once even if threads
 * arrive together.
 */
#include "row_tables.h"

#include <cstring>

const ReasonTexts& reason_texts() {
  static const ReasonTexts texts = [] {
    ReasonTexts t{};
    for (unsigned bits = 0; bits < kReasonSets; ++bits) {
      for (int k = 0; k < kReasonCount; ++k) {
        if ((bits & kReasonBits[k]) == 0) continue;
        // The sets libvek gives fit, the five rules at most; others are cut.
        if (std::strlen(t.json[bits]) + std::strlen(kReasonNames[k]) + 3 >= sizeof t.json[0]) break;
        // An empty plain text means no name yet, for both forms: area and group give area,group
        // (10 bytes) and "area","group" (14).
        if (t.plain[bits][0] != '\0') {
          std::strcat(t.plain[bits], ",");
          std::strcat(t.json[bits], ",");
        }
        std::strcat(t.plain[bits], kReasonNames[k]);
        std::strcat(t.json[bits], "\"");
        std::strcat(t.json[bits], kReasonNames[k]);
        std::strcat(t.json[bits], "\"");
      }
      t.plain_length[bits] = static_cast<std::uint8_t>(std::strlen(t.plain[bits]));
      t.json_length[bits] = static_cast<std::uint8_t>(std::strlen(t.json[bits]));
    }
    return t;
  }();
  return texts;
}
