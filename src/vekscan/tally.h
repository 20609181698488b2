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
};

// vek's answer for the record's text; malformed when its quote never closed.
vek_answer answer_record(const vek_data* data, const Record& record, const unsigned char* text);

// One more record, with the answer's verdict and each of its reasons.
void count_answer(Tally* tally, const vek_answer& answer);

void add_tally(Tally* into, const Tally& from);
