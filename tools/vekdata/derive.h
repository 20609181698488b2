#pragma once

#include <string>
#include <vector>

#include "refdata/high_group.h"
#include "refdata/issue_dates.h"
#include "refdata/years.h"
#include "ssa_list.h"

// Sequential assignment ended on June 25, 2011.
inline constexpr int kLastYearOfSequentialIssue = 2011;

// Railroad numbers: areas 700 to 728, assigned from 1937 until July 1963.
inline constexpr int kFirstRailroadArea = 700;
inline constexpr int kRailroadFirstYear = 1937;
inline constexpr int kRailroadLastYear = 1963;

// Puts the lists in date order. False, with *error naming the file and the
// line, when two lists share a date or an area's group goes back in the
// issuing order from one list to a later one.
bool order_lists(std::vector<SsaList>* lists, std::string* error);

// VEKHIGH.DAT from the latest list: its date as eight ASCII digits, then the
// high group of areas 0 to 728, 0 for an area the list does not name.
void derive_high_group_file(const SsaList& latest, unsigned char bytes[kHighGroupFullFileSize]);

// How many areas above 728 the list names: the files have no room for them,
// so build leaves them out.
int areas_left_out(const SsaList& latest);

// VEKWHEN.DAT's records from all the lists, in date order. A group runs from
// the year of the list before the one that first reached it (1936 for the
// first list) to the year of the list that first reached a later group (2011
// if none did); groups in a row with the same years share one record, keyed
// by the last of them. Railroad areas get one record, 1937-1963.
std::vector<YearRecord> derive_year_records(const std::vector<SsaList>& lists);

// VEKDATES.DAT from all the lists, in date order (at most kMostLists): for
// each area and group, the first list that showed the group issued, and the
// first that showed a later one.
void derive_issue_dates(const std::vector<SsaList>& lists, IssueDates* dates);

// The group at a position of the issuing order: the inverse of group_rank
// over the groups 01 to 99.
int group_at_rank(int rank);
