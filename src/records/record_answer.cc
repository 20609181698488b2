#include "record_answer.h"

#include "birth_date.h"

namespace {

// Whether the dates show the number's whole group issued before the birth
// date (yes), or its first numbers issued after it (no); unknown when they
// show neither.
BeforeBirth before_birth(const vek_dating& dating, long born) {
  if (dating.today != VEK_TODAY_ISSUED) return BeforeBirth::unknown;
  if (dating.issued_by != 0 && dating.issued_by < born) return BeforeBirth::yes;
  if (dating.issued_after != 0 && dating.issued_after >= born) return BeforeBirth::no;
  return BeforeBirth::unknown;
}

}  // namespace

void answer_born(const Record& record, const unsigned char* block_bytes, RecordAnswer* judged) {
  long born;
  if (record.born_length == kBornTooLong ||
      !parse_birth_date(block_bytes + record.born_offset, record.born_length, &born)) {
    judged->born_unreadable = true;
    return;
  }
  judged->born_read = true;
  judged->before_birth = before_birth(judged->dating, born);
}
