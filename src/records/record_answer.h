#pragma once

// The judging of one record: its number, and its birth date if it has one.

#include "answer_names.h"
#include "format.h"
#include "input.h"
#include "vek/vek.h"

// What a record is judged: vek's answer, what the number can be today, and,
// with a birth-date column, whether its group was issued before the birth.
struct RecordAnswer {
  vek_answer answer;
  vek_dating dating;
  BeforeBirth before_birth;
  bool born_read;        // a birth date was there and was read
  bool born_unreadable;  // a birth date was there but could not be read
};

// Whether --only's bits (format.h) give the record a row: its verdict's or
// its today's.
inline bool only_keeps(unsigned only, const RecordAnswer& judged) {
  return (only >> judged.answer.verdict & 1u) != 0 ||
         (only >> (kOnlyToday + judged.dating.today) & 1u) != 0;
}

// The birth-date part of answer_record, for a record that has one.
void answer_born(const Record& record, const unsigned char* block_bytes, RecordAnswer* judged);

// The record's answer. text is its number's text; the record's birth date,
// if any, is read from block_bytes. A record whose quote never closed is
// malformed, whatever it holds. Inline: a call and a copy of the answer
// would cost a third of a plain line's check.
inline RecordAnswer answer_record(const vek_data* data, const Record& record,
                                  const unsigned char* text, const unsigned char* block_bytes) {
  RecordAnswer judged{};
  if (record.unclosed) {
    judged.answer = vek_answer{VEK_MALFORMED, kUnclosedQuote, -1, -1, -1, nullptr, 0, 0};
    judged.dating = vek_dating{VEK_TODAY_MALFORMED, 0, 0};
    return judged;
  }
  vek_check(data, reinterpret_cast<const char*>(text), record.length, &judged.answer);
  vek_date_answer(data, &judged.answer, &judged.dating);
  if (record.born_length != 0) answer_born(record, block_bytes, &judged);
  return judged;
}
