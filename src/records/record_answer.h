#pragma once

// The judging of one record: its number, and its birth date if it has one.

#include "answer_names.h"
#include "input.h"
#include "vek/vek.h"

// What a record is judged: vek's answer, what the number can be today, and,
// with a birth-date column, whether its group was used up before the birth.
struct RecordAnswer {
  vek_answer answer;
  vek_dating dating;
  BeforeBirth before_birth;
  bool born_unreadable;  // a birth date was there but could not be read
};

// The record's answer. text is its number's text; the record's birth date,
// if any, is read from block_bytes. A record whose quote never closed is
// malformed, whatever it holds.
RecordAnswer answer_record(const vek_data* data, const Record& record, const unsigned char* text,
                           const unsigned char* block_bytes);
