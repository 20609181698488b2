#pragma once

// What the engine's parts share.

#include <cstddef>

#include "vek/vek.h"
#include "records/tally.h"

// The data built in, once web_open has opened it.
const vek_data* shipped_data();

// One of the counts a scan gives: what it counts (records, verdict, reason,
// today, before_birth, born_unreadable), the name within that, and how many.
struct CountEntry {
  const char* of;
  const char* name;
  double value;
};

// Every count in the order the page is given them.
inline constexpr std::size_t kCountEntries = 1 + 3 + kReasonCount + kTodayCount + 2 + 1;
void count_entries(const Tally& tally, CountEntry (&entries)[kCountEntries]);
