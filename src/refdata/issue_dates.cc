/*
 * Converts the dating table between its fixed byte image and an IssueDates in memory, and checks
 * calendar dates. Decoding tests the size, then the magic and layout, then the list dates, and
 * last the two index tables, which can be judged only once list_count is known. The first failure
 * writes its reason into problem and stops, so a false return can leave dates partly filled.
 * Encoding checks nothing and relies on its caller for a list_count that fits the array.
 */
#include "refdata/issue_dates.h"

#include <cstdio>
#include <cstring>

namespace {


std::uint16_t get16(const unsigned char* at) {
  return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}

std::uint32_t get32(const unsigned char* at) {
  // Each byte is widened before its shift, since at[3] << 24 on a plain int would overflow for a
  // byte of 0x80 or more.
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
         static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

void put16(unsigned char* at, std::uint16_t value) {
  at[0] = static_cast<unsigned char>(value);
  at[1] = static_cast<unsigned char>(value >> 8);
}

void put32(unsigned char* at, std::uint32_t value) {
  for (int k = 0; k < 4; ++k) at[k] = static_cast<unsigned char>(value >> (8 * k));
}

bool never_issued(int area, int group) {
  return area == 0 || area == kNeverIssuedArea || group == 0;
}

bool decode_lists(const unsigned char* bytes, IssueDates* dates, char* problem) {
  int count = get16(bytes + 10);
  // At least one list is demanded because newest_list_text reads entry list_count - 1. The upper
  // limit keeps the highest index at 254, below kNoList.
  if (count < 1 || count > kMostLists) {
    std::snprintf(problem, kIssueDatesProblemSize, "list count %d, not 1 to %d", count,
                  kMostLists);
    return false;
  }
  dates->list_count = count;
  for (int k = 0; k < kMostLists; ++k) {
    std::uint32_t date = get32(bytes + kIssueDatesListsAt + 4 * k);
    dates->list_date[k] = date;
    // A used slot must be later than the one before it, so a repeated date fails too; the first
    // has nothing to be compared with.
    bool good = k < count ? is_calendar_date(date) && (k == 0 || date > dates->list_date[k - 1])
                          : date == 0;
    if (!good) {
      std::snprintf(problem, kIssueDatesProblemSize, "list date %d (%lu) out of order or not a date",
                    k, static_cast<unsigned long>(date));
      return false;
    }
  }
  return true;
}

}  // namespace

bool is_calendar_date(std::uint32_t yyyymmdd) {
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // 20240229 splits into 2024, 2 and 29 and passes, as 2024 is a leap year. 19000229 fails: 1900
  // divides by 100 but not by 400, so February ends at 28.
  unsigned year = yyyymmdd / 10000;
  unsigned month = yyyymmdd / 100 % 100;
  unsigned day = yyyymmdd % 100;
  // The month must be checked before it indexes kDays below.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  unsigned most = month == 2 && !leap ? 28 : static_cast<unsigned>(kDays[month - 1]);
  return day <= most;
}

bool decode_issue_dates(const unsigned char* bytes, std::size_t size, IssueDates* dates,
                        char problem[kIssueDatesProblemSize]) {
  // An exact size, tested first, keeps every fixed offset read below inside the buffer.
  if (size != kIssueDatesFileSize) {
    std::snprintf(problem, kIssueDatesProblemSize, "%zu bytes, not %zu", size,
                  kIssueDatesFileSize);
    return false;
  }
  if (std::memcmp(bytes, kIssueDatesMagic, kIssueDatesMagicSize) != 0 ||
      get16(bytes + kIssueDatesMagicSize) != kIssueDatesLayout) {
    std::snprintf(problem, kIssueDatesProblemSize, "not a dating file of layout %u",
                  kIssueDatesLayout);
    return false;
  }
  if (!decode_lists(bytes, dates, problem)) return false;
  // The entries are single bytes, laid out area by area as in the file, so one copy needs no byte
  // swapping.
  std::memcpy(dates->first, bytes + kIssueDatesFirstAt, sizeof dates->first);
  std::memcpy(dates->later, bytes + kIssueDatesLaterAt, sizeof dates->later);
  for (int area = 0; area < kDatedAreas; ++area) {
    for (int group = 0; group < kDatedGroups; ++group) {
      std::uint8_t first = dates->first[area][group];
      std::uint8_t later = dates->later[area][group];
      bool in_range = (first == kNoList || first < dates->list_count) &&
                      (later == kNoList || later < dates->list_count);
      // A later group shows only once this one has, and never for a number
      // that is never issued.
      bool fits = later == kNoList || (first != kNoList && first <= later);
      bool none = !never_issued(area, group) || (first == kNoList && later == kNoList);
      if (!in_range || !fits || !none) {
        std::snprintf(problem, kIssueDatesProblemSize, "area %03d group %02d: bad list index",
                      area, group);
        return false;
      }
    }
  }
  return true;
}

void encode_issue_dates(const IssueDates& dates, unsigned char bytes[kIssueDatesFileSize]) {
  // Zeroing gives the date slots past the count the 0 that decode_lists demands of them.
  std::memset(bytes, 0, kIssueDatesFileSize);
  std::memcpy(bytes, kIssueDatesMagic, kIssueDatesMagicSize);
  put16(bytes + kIssueDatesMagicSize, kIssueDatesLayout);
  put16(bytes + 10, static_cast<std::uint16_t>(dates.list_count));
  for (int k = 0; k < dates.list_count; ++k) {
    put32(bytes + kIssueDatesListsAt + 4 * k, dates.list_date[k]);
  }
  std::memcpy(bytes + kIssueDatesFirstAt, dates.first, sizeof dates.first);
  std::memcpy(bytes + kIssueDatesLaterAt, dates.later, sizeof dates.later);
}

void newest_list_text(const IssueDates& dates, char text[kNewestListTextSize]) {
  std::snprintf(text, kNewestListTextSize, "%08lu",
                static_cast<unsigned long>(dates.list_date[dates.list_count - 1]));
}
