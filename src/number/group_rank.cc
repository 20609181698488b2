/*
 * Computes the rank from parity and size: 9 gives 4, 10 gives 5, 98 gives 49, 2 gives 50, 11 gives
 * 54.
 */
#include "number/group_rank.h"

#include <cassert>

std::int16_t group_rank(std::int16_t g) {
  assert(g >= 0);
  const bool odd = g % 2 != 0;
  int rank;
  if (odd) {
    rank = g < 10 ? (g - 1) / 2 : (g - 1) / 2 + 49;
  } else {
    rank = g >= 10 ? g / 2 : g / 2 + 49;
  }
  return static_cast<std::int16_t>(rank);
}
