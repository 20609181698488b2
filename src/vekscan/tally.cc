#include "tally.h"

vek_answer answer_record(const vek_data* data, const Record& record, const unsigned char* text) {
  vek_answer answer;
  vek_check(data, reinterpret_cast<const char*>(text), record.length, &answer);
  // A record whose quote never closed is not a number, whatever it holds.
  if (record.unclosed) answer = vek_answer{VEK_MALFORMED, 0, -1, -1, -1, nullptr, 0, 0};
  return answer;
}

void count_answer(Tally* tally, const vek_answer& answer) {
  ++tally->records;
  ++tally->verdicts[answer.verdict];
  for (int r = 0; r < kReasonCount; ++r) {
    if (answer.reasons & kReasonBits[r]) ++tally->reasons[r];
  }
}

void add_tally(Tally* into, const Tally& from) {
  into->records += from.records;
  for (int k = 0; k < 3; ++k) into->verdicts[k] += from.verdicts[k];
  for (int k = 0; k < kReasonCount; ++k) into->reasons[k] += from.reasons[k];
}
