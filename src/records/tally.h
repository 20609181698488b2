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
  // By the set of reason bits a record has: one count a record, where one a
  // reason would cost a third of a plain line's check. reason_counts adds them up.
  std::uint64_t reason_sets[kReasonSets];
  std::uint64_t today[kTodayCount];      // by VEK_TODAY_*
  std::uint64_t before_birth[3];         // of those whose birth date was read, by BeforeBirth
  std::uint64_t born_unreadable;
};

// n more records of one answer, with each of the counts it falls in.
// Inline: vekscan counts every record.
inline void count_answers(Tally* tally, const RecordAnswer& judged, std::uint64_t n) {
  const vek_answer& answer = judged.answer;
  tally->records += n;
  tally->possible += (vek_possible(&answer, &judged.dating) != 0) * n;
  tally->verdicts[answer.verdict] += n;
  tally->reason_sets[answer.reasons % kReasonSets] += n;
  tally->today[judged.dating.today] += n;
  if (judged.born_read) tally->before_birth[static_cast<int>(judged.before_birth)] += n;
  if (judged.born_unreadable) tally->born_unreadable += n;
}

// One more record.
inline void count_answer(Tally* tally, const RecordAnswer& judged) {
  count_answers(tally, judged, 1);
}

void add_tally(Tally* into, const Tally& from);

// The records with each reason, in the order of kReasonNames.
void reason_counts(const Tally& tally, std::uint64_t (&counts)[kReasonCount]);
