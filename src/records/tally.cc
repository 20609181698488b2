#include "tally.h"

void count_answer(Tally* tally, const RecordAnswer& judged) {
  const vek_answer& answer = judged.answer;
  ++tally->records;
  if (vek_possible(&answer, &judged.dating) != 0) ++tally->possible;
  ++tally->verdicts[answer.verdict];
  for (int r = 0; r < kReasonCount; ++r) {
    if (answer.reasons & kReasonBits[r]) ++tally->reasons[r];
  }
  ++tally->today[judged.dating.today];
  if (judged.born_read) ++tally->before_birth[static_cast<int>(judged.before_birth)];
  if (judged.born_unreadable) ++tally->born_unreadable;
}

void add_tally(Tally* into, const Tally& from) {
  into->records += from.records;
  into->possible += from.possible;
  for (int k = 0; k < 3; ++k) into->verdicts[k] += from.verdicts[k];
  for (int k = 0; k < kReasonCount; ++k) into->reasons[k] += from.reasons[k];
  for (int k = 0; k < kTodayCount; ++k) into->today[k] += from.today[k];
  for (int k = 0; k < 3; ++k) into->before_birth[k] += from.before_birth[k];
  into->born_unreadable += from.born_unreadable;
}
