/*
 * Builds the place, years and message lines in buffers the caller supplies, cut short if they
 * would not fit, and leaves the printing to the caller.
 */
#include "report/printed_lines.h"

#include <cstdio>

namespace {

constexpr const char* kIssuedIn = "This Social Security Number was issued in";

}  // namespace

void format_place_line(const char* place, char text[kPlaceLineSize]) {
  std::snprintf(text, kPlaceLineSize, "\n%s %s\n", kIssuedIn, place);
}

void format_years_line(const YearsOfIssue& years, char text[kYearsLineSize]) {
  // 1951 and 1953 print as "1951-1953", 1951 twice as "1951".
  if (years.first != years.last) {
    std::snprintf(text, kYearsLineSize, "%s %d-%d\n", kIssuedIn, years.first, years.last);
  } else {
    std::snprintf(text, kYearsLineSize, "%s %d\n", kIssuedIn, years.first);
  }
}

void format_message_line(const char* what, const char* reason, char text[kMessageLineSize]) {
  std::snprintf(text, kMessageLineSize, "VEK: %s: %s\n", what, reason);
}
