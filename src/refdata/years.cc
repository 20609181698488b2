/*
 * Reads and writes the 5-byte year records, finds the one that covers a group, and turns its
 * two-digit years into full ones. The lookup is a forward scan that relies on the table's order to
 * stop early. The full years can then be compared with the list dates in an IssueDates.
 */
#include "refdata/years.h"

#include <cstdio>

#include "number/group_rank.h"

namespace {

// The bytes are held signed, so one of 128 or more arrives negative and fails the lower bound.
bool in_range(std::int8_t value) { return value >= 0 && value <= 99; }

}  // namespace

YearRecord decode_year_record(const unsigned char bytes[kYearRecordSize]) {
  return YearRecord{static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8),
                    static_cast<std::int8_t>(bytes[2]), static_cast<std::int8_t>(bytes[3]),
                    static_cast<std::int8_t>(bytes[4])};
}

void encode_year_record(const YearRecord& record, unsigned char bytes[kYearRecordSize]) {
  bytes[0] = static_cast<unsigned char>(record.area & 0xFF);
  bytes[1] = static_cast<unsigned char>(record.area >> 8);
  bytes[2] = static_cast<unsigned char>(record.group);
  bytes[3] = static_cast<unsigned char>(record.first_year);
  bytes[4] = static_cast<unsigned char>(record.last_year);
}

bool year_record_in_range(const YearRecord& record) {
  return in_range(record.group) && in_range(record.first_year) && in_range(record.last_year);
}

int full_year(std::int8_t two_digits) {
  int year = 1900 + two_digits;
  // 36 stays 1936, while 35 gives 1935, before the first year of issue, and so becomes 2035.
  return year < kFirstYearOfIssue ? year + 100 : year;
}

YearsOfIssue years_of_record(const YearRecord& record) {
  int first = full_year(record.first_year);
  int last = full_year(record.last_year);
  // Years that run backwards collapse to the first: 1940 and 1938 give 1940 twice.
  return YearsOfIssue{first, first < last ? last : first};
}

Lookup find_years_of_issue(DataFile* file, std::size_t offset, std::int16_t area,
                           std::int16_t group, YearRecord* record, DataError* error) {
  const auto wanted = static_cast<std::uint16_t>(area);
  unsigned char bytes[kYearRecordSize];
  // A record cut short by the end of the file is not examined.
  for (; read_data_bytes(file, bytes, sizeof bytes) == sizeof bytes; offset += sizeof bytes) {
    YearRecord r = decode_year_record(bytes);
    if (r.area > wanted) break;
    if (r.area != wanted) continue;
    // Checked before the record's group goes to group_rank.
    if (!year_record_in_range(r)) {
      set_data_error(error, file->name, "damaged record at offset %zu", offset);
      return Lookup::failed;
    }
    // A record covers the groups up to its own, so the first one ranked at or past the wanted
    // group answers.
    if (group_rank(group) <= group_rank(r.group)) {
      *record = r;
      return Lookup::found;
    }
  }
  return data_file_failed(file, error) ? Lookup::failed : Lookup::not_found;
}

YearsAgainstDates years_against_dates(const YearsOfIssue& years, const IssueDates& dates,
                                      int area, int group, std::uint32_t* list_date) {
  std::uint8_t shown = dates.first[area][group];
  std::uint8_t later = dates.later[area][group];
  *list_date = 0;
  // Dividing by 10000 keeps the year alone: against a list of 20030801, a first year of 2003
  // agrees and 2004 does not. When both tests would fail, this one is reported.
  if (shown != kNoList && years.first > static_cast<int>(dates.list_date[shown] / 10000)) {
    *list_date = dates.list_date[shown];
    return YearsAgainstDates::first_after_shown;
  }
  if (later != kNoList && years.last > static_cast<int>(dates.list_date[later] / 10000)) {
    *list_date = dates.list_date[later];
    return YearsAgainstDates::last_after_later;
  }
  return YearsAgainstDates::agree;
}
