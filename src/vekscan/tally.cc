/*
 * Judges one record and adds its answer to running counts. The number is checked first, that
 * answer is then dated, and the dating is compared with the birth date. Everything is kept in what
 * the caller passes in, so tallies filled apart can be summed in any order.
 */
#include "tally.h"

#include "birth_date.h"
#include "libvek/date_answer.h"

namespace {

// Whether the number's whole group had been issued before the birth date.
BeforeBirth before_birth(const vek_dating& dating, long born) {
  if (dating.today != VEK_TODAY_ISSUED) return BeforeBirth::unknown;
  // An issued_by of 0 gives no, and so does one equal to born: the comparison is strict.
  return dating.issued_by != 0 && dating.issued_by < born ? BeforeBirth::yes : BeforeBirth::no;
}

}  // namespace

RecordAnswer answer_record(const vek_data* data, const Record& record, const unsigned char* text,
                           const unsigned char* block_bytes) {
  RecordAnswer judged{};
  if (record.unclosed) {
    judged.answer = vek_answer{VEK_MALFORMED, kUnclosedQuote, -1, -1, -1, nullptr, 0, 0};
    judged.dating = vek_dating{VEK_TODAY_MALFORMED, 0, 0};
    return judged;
  }
  vek_check(data, reinterpret_cast<const char*>(text), record.length, &judged.answer);
  date_answer(data, judged.answer, &judged.dating);
  if (record.born_length == 0) return judged;
  long born;
  // kBornTooLong is a marker, not a length, so it is tested before parse_birth_date could take it
  // as one.
  if (record.born_length == kBornTooLong ||
      !parse_birth_date(block_bytes + record.born_offset, record.born_length, &born)) {
    judged.born_unreadable = true;
    return judged;
  }
  judged.before_birth = before_birth(judged.dating, born);
  return judged;
}

void count_answer(Tally* tally, const RecordAnswer& judged) {
  const vek_answer& answer = judged.answer;
  ++tally->records;
  ++tally->verdicts[answer.verdict];
  // Reasons are bits: a record with two set adds to two counts, so these can sum to more than
  // records.
  for (int r = 0; r < kReasonCount; ++r) {
    if (answer.reasons & kReasonBits[r]) ++tally->reasons[r];
  }
  ++tally->today[judged.dating.today];
  ++tally->before_birth[static_cast<int>(judged.before_birth)];
  if (judged.born_unreadable) ++tally->born_unreadable;
}

// A field added to Tally needs its own line here, or sums will miss it.
void add_tally(Tally* into, const Tally& from) {
  into->records += from.records;
  for (int k = 0; k < 3; ++k) into->verdicts[k] += from.verdicts[k];
  for (int k = 0; k < kReasonCount; ++k) into->reasons[k] += from.reasons[k];
  for (int k = 0; k < kTodayCount; ++k) into->today[k] += from.today[k];
  for (int k = 0; k < 3; ++k) into->before_birth[k] += from.before_birth[k];
  into->born_unreadable += from.born_unreadable;
}
