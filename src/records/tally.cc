/*
 * Adds one tally's counts into another, and derives a count for each single reason from counts
 * kept per set of reasons.
 */
#include "tally.h"

void add_tally(Tally* into, const Tally& from) {
  into->records += from.records;
  into->possible += from.possible;
  for (int k = 0; k < 3; ++k) into->verdicts[k] += from.verdicts[k];
  for (unsigned k = 0; k < kReasonSets; ++k) into->reason_sets[k] += from.reason_sets[k];
  for (int k = 0; k < kTodayCount; ++k) into->today[k] += from.today[k];
  for (int k = 0; k < 3; ++k) into->before_birth[k] += from.before_birth[k];
  into->born_unreadable += from.born_unreadable;
}

void reason_counts(const Tally& tally, std::uint64_t (&counts)[kReasonCount]) {
  for (int r = 0; r < kReasonCount; ++r) {
    counts[r] = 0;
    for (unsigned bits = 0; bits < kReasonSets; ++bits) {
      // A set with two reason bits adds its count to both reasons, so counts can sum to more than
      // reason_sets does.
      if (bits & kReasonBits[r]) counts[r] += tally.reason_sets[bits];
    }
  }
}
