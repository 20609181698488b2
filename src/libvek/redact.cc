// vek_redact and vek_find_taken: how a find is hidden, and which finds are
// taken for numbers by default; vekfind and every binding ask here.

#include "vek/vek.h"

size_t vek_redact(const vek_found* found, int flags, char* out) {
  bool plain = found->spelling == VEK_PLAIN;
  bool spelled = found->spelling == VEK_DASHES || found->spelling == VEK_SPACES ||
                 found->spelling == VEK_DOTS;
  if ((!plain && !spelled) || found->length != (plain ? 9u : 11u)) return 0;
  for (int k = 0; k < 9; ++k) {
    if (found->digits[k] < '0' || found->digits[k] > '9') return 0;
  }
  // The separators stay where they stand; the digits before the last four go.
  const char separator = found->spelling == VEK_DASHES ? '-' : found->spelling == VEK_DOTS ? '.' : ' ';
  const bool all = (flags & VEK_REDACT_ALL) != 0;
  int digit = 0;
  for (size_t k = 0; k < found->length; ++k) {
    if (spelled && (k == 3 || k == 6)) {
      out[k] = separator;
      continue;
    }
    out[k] = all || digit < 5 ? '*' : found->digits[digit];
    ++digit;
  }
  return found->length;
}

int vek_find_taken(const vek_found* found, const vek_answer* answer, const vek_dating* dating) {
  return found->score >= VEK_FIND_THRESHOLD && vek_possible(answer, dating) ? 1 : 0;
}
