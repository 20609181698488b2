#pragma once

// VEKDATES.DAT: when each group of each area first showed as issued on SSA's
// monthly lists, and when a later group first did. vek itself never reads
// it; libvek dates numbers from it, and vekdata builds it from the lists.
//
// Little-endian, fixed layout, 181,032 bytes:
//   offset     size     content
//   0          8        "VEKDATES"
//   8          2        layout version: 1
//   10         2        how many lists it was built from: 1 to 255
//   12         4 x 255  the lists' dates, yyyymmdd, ascending; 0 past the count
//   1032       900x100  first[area][group]: the index of the first list that
//                       showed the group issued in the area, or 0xFF
//   91032      900x100  later[area][group]: the index of the first list that
//                       showed a later group of the issuing order, or 0xFF
// Areas are 000 to 899 and groups 00 to 99; area 000, area 666 and group 00
// are never issued, so theirs are always 0xFF.

#include <cstddef>
#include <cstdint>

inline constexpr const char* kIssueDatesFileName = "VEKDATES.DAT";

inline constexpr char kIssueDatesMagic[] = "VEKDATES";
inline constexpr std::size_t kIssueDatesMagicSize = 8;
inline constexpr std::uint16_t kIssueDatesLayout = 1;
inline constexpr int kDatedAreas = 900;
inline constexpr int kDatedGroups = 100;
inline constexpr int kMostLists = 255;
inline constexpr std::uint8_t kNoList = 0xFF;
// SSA has never issued area 666, nor will.
inline constexpr int kNeverIssuedArea = 666;

inline constexpr std::size_t kIssueDatesListsAt = 12;
inline constexpr std::size_t kIssueDatesFirstAt = kIssueDatesListsAt + 4 * kMostLists;
inline constexpr std::size_t kIssueDatesLaterAt =
    kIssueDatesFirstAt + std::size_t{kDatedAreas} * kDatedGroups;
inline constexpr std::size_t kIssueDatesFileSize =
    kIssueDatesLaterAt + std::size_t{kDatedAreas} * kDatedGroups;

struct IssueDates {
  int list_count;
  std::uint32_t list_date[kMostLists];  // yyyymmdd
  std::uint8_t first[kDatedAreas][kDatedGroups];
  std::uint8_t later[kDatedAreas][kDatedGroups];
};

// Room for what is wrong with a file.
inline constexpr std::size_t kIssueDatesProblemSize = 96;

// Decodes a whole file. False, with what is wrong in problem, when its size,
// its magic, layout or list count, a list date or an index is not as above.
bool decode_issue_dates(const unsigned char* bytes, std::size_t size, IssueDates* dates,
                        char problem[kIssueDatesProblemSize]);

void encode_issue_dates(const IssueDates& dates, unsigned char bytes[kIssueDatesFileSize]);

// Whether yyyymmdd is a day of the calendar.
bool is_calendar_date(std::uint32_t yyyymmdd);

// The newest list's date as VEKHIGH.DAT's header writes it: eight digits.
inline constexpr std::size_t kNewestListTextSize = 16;
void newest_list_text(const IssueDates& dates, char text[kNewestListTextSize]);

// The list date at an index, or 0 for kNoList.
inline std::uint32_t list_date_at(const IssueDates& dates, std::uint8_t index) {
  return index == kNoList ? 0 : dates.list_date[index];
}
