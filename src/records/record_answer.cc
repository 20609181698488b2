#include "record_answer.h"

#include "birth_date.h"

namespace {

// Whether the number's whole group had been issued before the birth date.
BeforeBirth before_birth(const vek_dating& dating, long born) {
  if (dating.today != VEK_TODAY_ISSUED) return BeforeBirth::unknown;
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
  vek_date_answer(data, &judged.answer, &judged.dating);
  if (record.born_length == 0) return judged;
  long born;
  if (record.born_length == kBornTooLong ||
      !parse_birth_date(block_bytes + record.born_offset, record.born_length, &born)) {
    judged.born_unreadable = true;
    return judged;
  }
  judged.before_birth = before_birth(judged.dating, born);
  return judged;
}
