#pragma once

// The answer each record gets, and the counts a run keeps of them.

#include <cstdint>

#include "input.h"
#include "rows.h"
#include "vek/vek.h"

struct Tally {
  std::uint64_t records;
  std::uint64_t verdicts[3];             // by VEK_VALID, VEK_NOT_VALID, VEK_MALFORMED
  std::uint64_t reasons[kReasonCount];   // in the order of kReasonNames
  std::uint64_t today[kTodayCount];      // by VEK_TODAY_*
  std::uint64_t before_birth[3];         // by BeforeBirth
  std::uint64_t born_unreadable;
};

// The record's answer. text is its number's text; the record's birth date,
// if any, is read from block_bytes. A record whose quote never closed is
// malformed, whatever it holds.
RecordAnswer answer_record(const vek_data* data, const Record& record, const unsigned char* text,
                           const unsigned char* block_bytes);

// One more record, with each of the counts its answer falls in.
void count_answer(Tally* tally, const RecordAnswer& answer);

void add_tally(Tally* into, const Tally& from);
