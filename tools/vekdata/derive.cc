/*
 * Turns parsed lists, each with a date and a high group per area, into the contents of the three
 * built files. The lists must go through order_lists first: the derivations take a list's position
 * in the vector as its place in time, and expect an area's high group not to go back. Groups are
 * compared by their rank in the issuing order, not by number, and a high group of 0 means that the
 * list does not name the area.
 */
#include "derive.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "number/group_rank.h"

namespace {

constexpr int kRanks = 99;  // groups 01 to 99

int year_of(const SsaList& list) { return list.date / 10000; }

std::int8_t two_digits(int year) { return static_cast<std::int8_t>(year % 100); }

int rank_of(int group) { return group_rank(static_cast<std::int16_t>(group)); }

// Example: lists dated 2003 and 2005 show high groups 03 and 07. The first gives 01 and 03 the
// years 1936-2003; the second moves 03's last year to 2005 and gives 05 and 07 the years
// 2003-2005; after the loop 07, which nothing overtook, ends in 2011. No two neighbours share both
// years, so four records come out.
void derive_area(const std::vector<SsaList>& lists, int area, std::vector<YearRecord>* out) {
  std::array<int, kRanks> first{};
  std::array<int, kRanks> last{};
  int current = -1;  // rank of the area's high group so far; -1 before any list names it
  for (std::size_t i = 0; i < lists.size(); ++i) {
    int high = lists[i].high[area];
    if (high == 0) continue;
    int reached = rank_of(high);
    if (reached <= current) continue;
    int started = i == 0 ? kFirstYearOfIssue : year_of(lists[i - 1]);
    int now = year_of(lists[i]);
    if (current >= 0) last[current] = now;  // a later group took over
    for (int r = current + 1; r <= reached; ++r) {
      first[r] = started;
      last[r] = now;  // passed over; the new high group's last year is set when it ends
    }
    current = reached;
  }
  if (current < 0) return;  // no list names the area
  last[current] = kLastYearOfSequentialIssue;
  for (int r = 0; r <= current; ++r) {
    // The test for current must come first: ranks above it were not filled in, and at rank 98 the
    // arrays have no next element.
    bool run_ends = r == current || first[r + 1] != first[r] || last[r + 1] != last[r];
    if (!run_ends) continue;
    out->push_back(YearRecord{static_cast<std::uint16_t>(area),
                              static_cast<std::int8_t>(group_at_rank(r)), two_digits(first[r]),
                              two_digits(last[r])});
  }
}

}  // namespace

int group_at_rank(int rank) {
  for (int g = 1; g <= 99; ++g) {
    if (rank_of(g) == rank) return g;
  }
  return 0;
}

bool order_lists(std::vector<SsaList>* lists, std::string* error) {
  std::stable_sort(lists->begin(), lists->end(),
                   [](const SsaList& a, const SsaList& b) { return a.date < b.date; });
  for (std::size_t i = 1; i < lists->size(); ++i) {
    if ((*lists)[i].date == (*lists)[i - 1].date) {
      *error = (*lists)[i].file + ": the same date as " + (*lists)[i - 1].file;
      return false;
    }
  }
  // Pointers into the vector, valid because it is not changed after the sort. An area is compared
  // with the last list that named it, so a list without it does not hide a step back: 10, absent,
  // 09 is refused, as 09 has the lower rank.
  std::array<const SsaList*, kAreaSlots> last_naming{};
  for (const SsaList& list : *lists) {
    for (int area = 0; area < kAreaSlots; ++area) {
      int high = list.high[area];
      if (high == 0) continue;
      const SsaList* before = last_naming[area];
      if (before != nullptr && rank_of(high) < rank_of(before->high[area])) {
        char text[160];
        std::snprintf(text, sizeof text,
                      ":%d: area %03d goes back in the issuing order, from group %02d in %s to %02d",
                      list.line[area], area, before->high[area], before->file.c_str(), high);
        *error = list.file + text;
        return false;
      }
      last_naming[area] = &list;
    }
  }
  return true;
}

void derive_high_group_file(const SsaList& latest, unsigned char bytes[kHighGroupFullFileSize]) {
  char header[kHighGroupHeaderSize + 1];
  std::snprintf(header, sizeof header, "%08d", latest.date);
  HighGroupTable table;
  for (int area = 0; area <= kHighestArea; ++area) {
    table.entry[area] = static_cast<std::uint8_t>(latest.high[area]);
  }
  encode_high_group_file(header, table, bytes);
}

int areas_left_out(const SsaList& latest) {
  int left_out = 0;
  for (int area = kHighestArea + 1; area < kAreaSlots; ++area) {
    if (latest.high[area] != 0) ++left_out;
  }
  return left_out;
}

std::vector<YearRecord> derive_year_records(const std::vector<SsaList>& lists) {
  std::vector<YearRecord> records;
  for (int area = 1; area < kFirstRailroadArea; ++area) derive_area(lists, area, &records);
  if (lists.empty()) return records;
  // Railroad areas come after the lower ones so that the records ascend by area, as check_years
  // requires. Their one record is keyed by the high group of the last list, so later groups find
  // no record.
  for (int area = kFirstRailroadArea; area <= kHighestArea; ++area) {
    int high = lists.back().high[area];
    if (high == 0) continue;
    records.push_back(YearRecord{static_cast<std::uint16_t>(area), static_cast<std::int8_t>(high),
                                 two_digits(kRailroadFirstYear), two_digits(kRailroadLastYear)});
  }
  return records;
}

void derive_issue_dates(const std::vector<SsaList>& lists, IssueDates* dates) {
  *dates = IssueDates{};
  std::memset(dates->first, kNoList, sizeof dates->first);
  std::memset(dates->later, kNoList, sizeof dates->later);
  dates->list_count = static_cast<int>(lists.size());
  for (std::size_t i = 0; i < lists.size(); ++i) {
    dates->list_date[i] = static_cast<std::uint32_t>(lists[i].date);
  }
  for (int area = 1; area < kDatedAreas; ++area) {
    if (area == kNeverIssuedArea) continue;
    std::array<std::uint8_t, kRanks> first;
    first.fill(kNoList);
    int shown = -1;  // ranks up to this one have shown
    // With high groups 03, none and 07 in lists 0 to 2, groups 01 and 03 get list 0, and 05 and 07
    // get list 2. The later entry of 03 is then 2, and that of 07 is kNoList.
    for (std::size_t i = 0; i < lists.size(); ++i) {
      int high = lists[i].high[area];
      if (high == 0) continue;
      for (int r = shown + 1; r <= rank_of(high) && r < kRanks; ++r) {
        first[r] = static_cast<std::uint8_t>(i);
      }
      shown = std::max(shown, rank_of(high));
    }
    for (int r = 0; r < kRanks; ++r) {
      int group = group_at_rank(r);
      dates->first[area][group] = first[r];
      dates->later[area][group] = r + 1 < kRanks ? first[r + 1] : kNoList;
    }
  }
}
