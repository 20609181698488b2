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

// Groups 00 to 99.
inline constexpr int kGroupSlots = 100;

// The years vek prints for an area and group; first 0 when it prints none.
struct TableYears {
  std::uint16_t first;
  std::uint16_t last;
};

static_assert(kDatedGroups == kGroupSlots && kHighestArea < kDatedAreas,
              "every area and group a check or a dating reads has its slot");

// What a check and its dating read of an area and group, together: one
// read from far memory, in a table small enough to stay near while rows
// are written.
struct GroupAnswer {
  // Whether it passes the high-group test: a read, where the test itself
  // ranks both groups. Areas 001 to kHighestArea only: never area 000.
  bool issued;
  // The dates' first list (IssueDates), when the data is dated.
  std::uint8_t first_list;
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
  GroupAnswer groups[kDatedAreas][kGroupSlots];
  // Only for the groups that pass the high-group test: vek asks for no other.
  TableYears years[kHighestArea + 1][kGroupSlots];
  // From VEKDATES.DAT, when the data has one.
  bool dated;
  IssueDates dates;
};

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
