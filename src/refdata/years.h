#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "refdata/data_file.h"
#include "refdata/issue_dates.h"

inline constexpr const char* kYearFileName = "VEKWHEN.DAT";

// VEKWHEN.DAT is a sequence of 5-byte records, with no header: ascending by
// area, and within an area ascending in the issuing order of their group.
inline constexpr std::size_t kYearRecordSize = 5;

// Groups up to this one, in the issuing order, were issued in area from
// first_year to last_year (two digits each).
struct YearRecord {
  std::uint16_t area;        // little-endian on disk
  std::int8_t group;         // 0 to 99
  std::int8_t first_year;    // 0 to 99
  std::int8_t last_year;     // 0 to 99
};

YearRecord decode_year_record(const unsigned char bytes[kYearRecordSize]);
void encode_year_record(const YearRecord& record, unsigned char bytes[kYearRecordSize]);

// Whether the group and both years lie in 0 to 99.
bool year_record_in_range(const YearRecord& record);

// Numbers were first issued in 1936, so two digits 36-99 are 1936-1999 and
// 00-35 are 2000-2035.
inline constexpr int kFirstYearOfIssue = 1936;
int full_year(std::int8_t two_digits);

// The years vek prints, as full years: last equals first when it prints one
// year, a first year that is not before the last.
struct YearsOfIssue {
  int first;
  int last;
};

// The years vek prints for a record.
YearsOfIssue years_of_record(const YearRecord& record);

// Finds the first record of area, in the open table, whose group comes no
// earlier in the issuing order than group: the table's records from the
// first on, or from one that none of area comes before. offset is where in
// the file the reading starts, for the message about a damaged record.
Lookup find_years_of_issue(DataFile* file, std::size_t offset, std::int16_t area,
                           std::int16_t group, YearRecord* record, DataError* error);

// How a group's years in VEKWHEN.DAT stand against VEKDATES.DAT, which
// dates the group by SSA's lists: a group is first issued no later than the
// list that first shows it, and last issued no later than the list that
// first shows a later group. The two files of one build always agree.
enum class YearsAgainstDates { agree, first_after_shown, last_after_later };

// For a group that dates shows issued; *list_date is the list the years go
// past, when they disagree.
YearsAgainstDates years_against_dates(const YearsOfIssue& years, const IssueDates& dates,
                                      int area, int group, std::uint32_t* list_date);
