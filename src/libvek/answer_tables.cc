#include "answer_tables.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "number/digits.h"
#include "number/group_rank.h"
#include "refdata/place.h"
#include "refdata/pocketbook.h"
#include "refdata/years.h"

namespace {

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// The group at each position of the issuing order: groups 01 to 99 take
// the positions 0 to 98.
int group_at_rank(int rank) {
  static const auto groups = [] {
    std::array<std::int8_t, kGroupSlots - 1> at{};
    for (int g = 1; g < kGroupSlots; ++g) at[group_rank(static_cast<std::int16_t>(g))] = static_cast<std::int8_t>(g);
    return at;
  }();
  return groups[rank];
}

std::uint32_t number_value(const char* nine_digits) {
  std::uint32_t value = 0;
  for (std::size_t k = 0; k < kNumberDigits; ++k) {
    value = value * 10 + static_cast<std::uint32_t>(nine_digits[k] - '0');
  }
  return value;
}

bool add_listed(AnswerTables* tables, std::size_t* room, std::uint32_t value) {
  if (tables->pocketbook_count == *room) {
    std::size_t wanted = *room == 0 ? 64 : *room * 2;
    void* grown = std::realloc(tables->pocketbook, wanted * sizeof *tables->pocketbook);
    if (grown == nullptr) return false;
    tables->pocketbook = static_cast<std::uint32_t*>(grown);
    *room = wanted;
  }
  tables->pocketbook[tables->pocketbook_count++] = value;
  return true;
}

}  // namespace

bool fill_high_groups(const HeldFile& file, AnswerTables* tables, DataError* error) {
  DataFile data;
  read_held_file(file, 0, FileMode::binary, &data);
  if (!read_high_group_table(&data, tables->date, &tables->high_groups, error)) return false;
  tables->date[kHighGroupHeaderSize] = '\0';
  for (int area = 1; area <= kHighestArea; ++area) {
    for (int group = 0; group < kGroupSlots; ++group) {
      if (passes_high_group(tables->high_groups, static_cast<std::int16_t>(area),
                            static_cast<std::int16_t>(group))) {
        tables->issued[area][group / 64] |= std::uint64_t{1} << (group % 64);
      }
    }
  }
  return true;
}

bool fill_issue_dates(const HeldFile& file, AnswerTables* tables, DataError* error) {
  char problem[kIssueDatesProblemSize];
  if (!decode_issue_dates(file.bytes, file.size, &tables->dates, problem)) {
    set_data_error(error, file.name, "%s", problem);
    return false;
  }
  char newest[kNewestListTextSize];
  newest_list_text(tables->dates, newest);
  if (std::strcmp(newest, tables->date) != 0) {
    set_data_error(error, file.name, "its newest list is %s, %s's is %s", newest,
                   kHighGroupFileName, tables->date);
    return false;
  }
  // Years of other lists than the dates' (a VEKWHEN.DAT of another build)
  // would give answers that the dating contradicts.
  int contradicted = 0;
  int area_met = 0, group_met = 0;
  for (int area = 1; area <= kHighestArea; ++area) {
    for (int group = 1; group < kGroupSlots; ++group) {
      const TableYears& years = tables->years[area][group];
      if (!is_issued(*tables, area, group) || years.first == 0 ||
          tables->dates.first[area][group] == kNoList) {
        continue;
      }
      std::uint32_t list_date;
      if (years_against_dates(YearsOfIssue{years.first, years.last}, tables->dates, area, group,
                              &list_date) == YearsAgainstDates::agree) {
        continue;
      }
      if (contradicted++ == 0) {
        area_met = area;
        group_met = group;
      }
    }
  }
  if (contradicted > 0) {
    const TableYears& years = tables->years[area_met][group_met];
    set_data_error(error, kYearFileName,
                   "years contradict %s for %d group%s, e.g. area %03d group %02d (%d-%d)",
                   kIssueDatesFileName, contradicted, contradicted == 1 ? "" : "s", area_met,
                   group_met, years.first, years.last);
    return false;
  }
  tables->dated = true;
  return true;
}

bool fill_pocketbook(DataFile* list, AnswerTables* tables, DataError* error) {
  // A line names exactly the number its first nine characters spell, when
  // they are digits: the numbers the lookup can find are these and no other.
  std::size_t room = 0;
  bool memory = true;
  bool read = scan_list_lines(list, error, [&] {
    char digits[kNumberDigits + 1] = {};
    std::memcpy(digits, list_line, kNumberDigits);
    if (!std::all_of(digits, digits + kNumberDigits, is_ascii_digit)) return false;
    if (!pocketbook_line_names(list_line, digits)) return false;
    memory = add_listed(tables, &room, number_value(digits));
    return !memory;
  });
  if (!memory) set_data_error(error, list->name, "%s", std::strerror(ENOMEM));
  if (!read || !memory) return false;
  std::uint32_t* end = tables->pocketbook + tables->pocketbook_count;
  std::sort(tables->pocketbook, end);
  tables->pocketbook_count = std::unique(tables->pocketbook, end) - tables->pocketbook;
  for (std::size_t k = 0; k < tables->pocketbook_count; ++k) {
    tables->area_listed[tables->pocketbook[k] / 1000000] = true;
  }
  return true;
}

bool fill_places(DataFile* list, AnswerTables* tables, DataError* error) {
  // An area's lookup stops at the first line whose range reaches it, so the
  // lookups for the areas in ascending order meet the lines in one pass: each
  // line is examined for one area after another until one whose lookup goes
  // on past it. Once the highest area's lookup has stopped, none reads
  // further.
  int area = 1;
  return scan_list_lines(list, error, [&] {
    for (; area <= kHighestArea; ++area) {
      // Each examination splits the line.
      char line[kLineBufferSize];
      std::memcpy(line, list_line, sizeof line);
      const char* place;
      if (!place_line_decides(line, static_cast<std::int16_t>(area), &place)) return false;
      if (place == nullptr) continue;
      std::snprintf(tables->place[area], sizeof tables->place[area], "%s", place);
      std::size_t length = std::strlen(tables->place[area]);
      if (length > 0 && tables->place[area][length - 1] == '\n') {
        tables->place[area][length - 1] = '\0';
      }
      tables->has_place[area] = true;
    }
    return true;
  });
}

bool fill_years(const HeldFile& file, AnswerTables* tables, DataError* error) {
  // The records before an area's first record of that area or above are all
  // of lower areas, which the lookup passes over: it may start there. And
  // with the groups in their issuing order, the records before the one that
  // answered a group answer no later group: the next lookup may start at it.
  std::size_t records = file.size / kYearRecordSize;
  std::size_t first = 0;
  for (int area = 1; area <= kHighestArea; ++area) {
    while (first < records &&
           decode_year_record(file.bytes + first * kYearRecordSize).area < area) {
      ++first;
    }
    auto a = static_cast<std::int16_t>(area);
    std::size_t offset = first * kYearRecordSize;
    for (int rank = 0; rank < kGroupSlots - 1; ++rank) {
      auto g = static_cast<std::int16_t>(group_at_rank(rank));
      if (!passes_high_group(tables->high_groups, a, g)) break;
      DataFile table;
      read_held_file(file, offset, FileMode::binary, &table);
      YearRecord record;
      Lookup answer = find_years_of_issue(&table, offset, a, g, &record, error);
      if (answer == Lookup::failed) return false;
      // Nothing answers this group, nor any later one.
      if (answer == Lookup::not_found) break;
      offset += table.pos - kYearRecordSize;
      YearsOfIssue years = years_of_record(record);
      tables->years[area][g] = TableYears{static_cast<std::uint16_t>(years.first),
                                          static_cast<std::uint16_t>(years.last)};
    }
  }
  return true;
}

void free_answer_tables(AnswerTables* tables) {
  std::free(tables->pocketbook);
  tables->pocketbook = nullptr;
  tables->pocketbook_count = 0;
}

bool in_pocketbook(const AnswerTables& tables, const NumberFields& fields) {
  if (!tables.area_listed[fields.area]) return false;
  auto value = static_cast<std::uint32_t>(fields.area * 1000000 + fields.group * 10000 + fields.serial);
  return std::binary_search(tables.pocketbook, tables.pocketbook + tables.pocketbook_count,
                            value);
}
