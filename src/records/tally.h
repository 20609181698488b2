#pragma once

// The counts a run keeps of its records' answers.

#include <cstdint>

#include "answer_names.h"
#include "record_answer.h"
#include "vek/vek.h"

struct Tally {
  std::uint64_t records;
  std::uint64_t possible;                // can be a Social Security Number today (vek_possible)
  std::uint64_t verdicts[3];             // by VEK_VALID, VEK_NOT_VALID, VEK_MALFORMED
  std::uint64_t reasons[kReasonCount];   // in the order of kReasonNames
  std::uint64_t today[kTodayCount];      // by VEK_TODAY_*
  std::uint64_t before_birth[3];         // of those whose birth date was read, by BeforeBirth
  std::uint64_t born_unreadable;
};

// One more record, with each of the counts its answer falls in.
void count_answer(Tally* tally, const RecordAnswer& answer);

void add_tally(Tally* into, const Tally& from);
