#pragma once

// What libvek answers from: every answer vek's lookups can give, found once
// by running those lookups over the data files held in memory, so that a
// check is a few table reads.

#include <cstddef>
#include <cstdint>

#include "held_file.h"
#include "number/fields.h"
#include "refdata/high_group.h"
#include "refdata/issue_dates.h"
#include "refdata/list_file.h"

// The years vek prints for an area and group; first 0 when it prints none.
struct TableYears {
  std::uint16_t first;
  std::uint16_t last;
};

struct AnswerTables {
  char date[kHighGroupHeaderSize + 1];  // VEKHIGH.DAT's header
  HighGroupTable high_groups;
  std::uint32_t* pocketbook;  // the listed numbers, ascending, each once; malloc'd
  std::size_t pocketbook_count;
  // The areas 000 to 999 that any listed number has: most checks need no
  // search of the list.
  bool area_listed[1000];
  // The place vek prints for each area, without the line feed of its line.
  // Area 000 has none.
  bool has_place[kHighestArea + 1];
  char place[kHighestArea + 1][kLineBufferSize];
  // Whether each area and group passes the high-group test, a bit each: a
  // read, where the test itself ranks both groups; small enough to stay
  // near while rows are written. Never area 000.
  std::uint64_t issued[kHighestArea + 1][(kGroupSlots + 63) / 64];
  // Only for the groups that pass the high-group test: vek asks for no other.
  // Area 000 has none.
  TableYears years[kHighestArea + 1][kGroupSlots];
  // From VEKDATES.DAT, when the data has one.
  bool dated;
  IssueDates dates;
};

inline bool is_issued(const AnswerTables& tables, int area, int group) {
  return (tables.issued[area][group / 64] >> (group % 64) & 1) != 0;
}

// Each fills its part of *tables from its file, in the order vek reads them:
// a binary file held whole, a list open for reading as vek reads it, no
// further than vek could for some number. On failure each fills *error and
// returns false.
bool fill_high_groups(const HeldFile& file, AnswerTables* tables, DataError* error);
bool fill_pocketbook(DataFile* list, AnswerTables* tables, DataError* error);
bool fill_places(DataFile* list, AnswerTables* tables, DataError* error);
// After fill_high_groups.
bool fill_years(const HeldFile& file, AnswerTables* tables, DataError* error);

// After fill_years: a dating file from other lists than VEKHIGH.DAT's is
// refused, since its answers would contradict vek's, and so is one whose
// dates VEKWHEN.DAT's years contradict (that message names VEKWHEN.DAT).
bool fill_issue_dates(const HeldFile& file, AnswerTables* tables, DataError* error);

void free_answer_tables(AnswerTables* tables);

// Whether the number of these fields is on the pocketbook list.
bool in_pocketbook(const AnswerTables& tables, const NumberFields& fields);
