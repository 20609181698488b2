/*
 * Checks a data directory in two layers: first each file against its own format and order, then
 * the dating file against the high-group and year tables. One Checker goes through all the checks
 * and gathers the count that check_data_dir returns. The cross-checks read their files again and
 * return quietly when one is unreadable, so they must run after the single-file checks, which
 * report that. The two text lists go through check_list_lines, which leaves the current line in
 * the shared list_line for its callback.
 */
#include "check.h"

#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>

#include "derive.h"
#include "install_files.h"
#include "number/decimal_field.h"
#include "number/digits.h"
#include "number/group_rank.h"
#include "refdata/data_file.h"
#include "refdata/high_group.h"
#include "refdata/issue_dates.h"
#include "refdata/list_file.h"
#include "refdata/place.h"
#include "refdata/pocketbook.h"
#include "refdata/years.h"
#include "whole_file.h"

namespace {


struct Checker {
  std::FILE* out;
  int problems;
};

void problem(Checker* c, const std::string& where, const char* format, ...)
    VEK_PRINTF_FORMAT(3, 4);

void problem(Checker* c, const std::string& where, const char* format, ...) {
  std::fprintf(c->out, "%s: ", where.c_str());
  std::va_list args;
  va_start(args, format);
  std::vfprintf(c->out, format, args);
  va_end(args);
  std::fputc('\n', c->out);
  ++c->problems;
}

bool read_whole(Checker* c, const std::string& path, std::string* bytes) {
  std::string error;
  if (read_whole_file(path, bytes, &error)) return true;
  std::fprintf(c->out, "%s\n", error.c_str());
  ++c->problems;
  return false;
}

std::string at_offset(const std::string& path, std::size_t offset) {
  return path + ": offset " + std::to_string(offset);
}

void check_high_groups(Checker* c, const std::string& path) {
  std::string bytes;
  if (!read_whole(c, path, &bytes)) return;
  if (bytes.size() < kHighGroupMinFileSize) {
    problem(c, path, "%zu bytes, shorter than %zu", bytes.size(), kHighGroupMinFileSize);
    return;
  }
  if (bytes.size() > kHighGroupFullFileSize) {
    // A 740-byte file gives "3 bytes after offset 736": 736 is the last offset read, the entry of
    // area 728, and 737 to 739 are spare.
    problem(c, path, "%zu bytes after offset %zu are never read",
            bytes.size() - kHighGroupFullFileSize, kHighGroupMinFileSize);
  }
  std::size_t end = std::min(bytes.size(), kHighGroupFullFileSize);
  // Starts past area 000, whose byte is not judged, so offset 9 is area 001. The end is capped so
  // that spare bytes are not taken for areas.
  for (std::size_t at = kHighGroupHeaderSize + 1; at < end; ++at) {
    int group = static_cast<unsigned char>(bytes[at]);
    if (group > 99) {
      problem(c, at_offset(path, at), "area %03zu has group %d, above 99",
              at - kHighGroupHeaderSize, group);
    }
  }
}

void check_years(Checker* c, const std::string& path) {
  std::string bytes;
  if (!read_whole(c, path, &bytes)) return;
  if (bytes.size() % kYearRecordSize != 0) {
    problem(c, at_offset(path, bytes.size() - bytes.size() % kYearRecordSize),
            "incomplete last record");
  }
  YearRecord previous{};
  for (std::size_t at = 0; at + kYearRecordSize <= bytes.size(); at += kYearRecordSize) {
    YearRecord r = decode_year_record(reinterpret_cast<const unsigned char*>(bytes.data() + at));
    std::string where = at_offset(path, at);
    if (r.area < 1 || r.area > kHighestArea) {
      problem(c, where, "area %u is outside 001-%03d", r.area, kHighestArea);
    }
    // The years are compared in full, since 98 to 03 is a valid span, 1998-2003, though 98 is the
    // larger number. That needs both to be in range first.
    if (!year_record_in_range(r)) {
      problem(c, where, "group %d, first year %d or last year %d is outside 0-99", r.group,
              r.first_year, r.last_year);
    } else if (full_year(r.first_year) > full_year(r.last_year)) {
      problem(c, where, "first year %d is after last year %d", full_year(r.first_year),
              full_year(r.last_year));
    }
    // Order matters because a lookup takes the first record of the area that reaches the group.
    // Within an area ranks must rise strictly: 02 after 98 passes, 09 after 10 or a repeated group
    // does not. Negative groups are kept from group_rank. The first record has nothing to follow,
    // and a damaged record still becomes the previous one.
    if (at > 0 && r.area < previous.area) {
      problem(c, where, "area %03u after area %03u", r.area, previous.area);
    } else if (at > 0 && r.area == previous.area && r.group >= 0 && previous.group >= 0 &&
               group_rank(r.group) <= group_rank(previous.group)) {
      problem(c, where, "group %02d of area %03u does not come after group %02d", r.group,
              r.area, previous.group);
    }
    previous = r;
  }
}

// Hands each whole line of a list to examine with its number; reports lines
// that the program would read in pieces or not at all.
template <typename Examine>
void check_list_lines(Checker* c, const std::string& path, Examine examine) {
  DataFile list;
  DataError error;
  if (!open_list(&list, path.c_str(), &error)) {
    problem(c, path, "%s", error.reason);
    return;
  }
  int number = 0;
  bool in_piece = false;  // the previous read ended without a line feed
  for (;;) {
    // Emptied before each read, so that text found here at the end of the file cannot be an older
    // line: it is a last line without a line feed.
    list_line[0] = '\0';
    LineRead read = read_list_line(&list);
    if (read == LineRead::failed) {
      data_file_failed(&list, &error);
      problem(c, path, "%s", error.reason);
      break;
    }
    if (read == LineRead::end) {
      if (list_line[0] != '\0') {
        problem(c, path + ":" + std::to_string(number + 1),
                "no line feed at the end, so the line is never read");
      }
      break;
    }
    std::size_t length = std::strlen(list_line);
    bool whole = length > 0 && list_line[length - 1] == '\n';
    // A line too long for the buffer arrives in several reads. It is numbered and reported at its
    // first piece; the rest are passed over, up to and including the piece that ends in a line
    // feed.
    if (!in_piece) {
      ++number;
      std::string where = path + ":" + std::to_string(number);
      if (!whole) {
        problem(c, where, "longer than %zu characters", kLineMax);
      } else {
        examine(where);
      }
    }
    in_piece = !whole;
  }
  close_data_file(&list);
}

void check_places(Checker* c, const std::string& path) {
  bool any = false;
  // Kept from line to line. A line that is not a range leaves it alone, so the next one is
  // compared with the last range that could be split.
  std::int16_t last_high = 0;
  check_list_lines(c, path, [&](const std::string& where) {
    PlaceLine range;
    if (!split_place_line(list_line, &range)) {
      problem(c, where, "not a range: it needs two colons");
      return;
    }
    std::int16_t low = decimal_field_value(range.low);
    std::int16_t high = decimal_field_value(range.high);
    if (low > high) problem(c, where, "low bound %d above high bound %d", low, high);
    // Gaps between ranges are accepted, overlaps are not: after 1-3, 7-9 passes, 3-5 overlaps and
    // 2-3 does not ascend. A line gets at most one message for these two rules.
    if (any && high <= last_high) {
      problem(c, where, "high bound %d does not ascend from %d", high, last_high);
    } else if (any && low <= last_high) {
      problem(c, where, "range %d-%d overlaps the range ending at %d", low, high, last_high);
    }
    any = true;
    last_high = high;
  });
}

void check_pocketbook(Checker* c, const std::string& path) {
  check_list_lines(c, path, [&](const std::string& where) {
    // Stops at the first character that is not a digit. The line feed or terminating zero of a
    // short line is one, so the scan does not run past it.
    for (std::size_t k = 0; k < kNumberDigits; ++k) {
      if (list_line[k] < '0' || list_line[k] > '9') {
        problem(c, where, "does not start with nine digits");
        return;
      }
    }
  });
}

// The groups of an area in the issuing order, each next one shown no earlier;
// a later group's list is the next group's first one.
void check_area_dates(Checker* c, const std::string& path, const IssueDates& dates, int area) {
  int previous = -1;  // the group before, in the issuing order
  for (int rank = 0; rank <= group_rank(99); ++rank) {
    int group = group_at_rank(rank);
    std::uint8_t first = dates.first[area][group];
    if (previous >= 0) {
      std::uint8_t before = dates.first[area][previous];
      // The entries are list numbers in date order, with kNoList for undated. If the group before
      // is undated, this one must be too; otherwise it may be undated, share the list or have a
      // later one: after list 3, lists 3 and 4 pass and 2 does not.
      if (before == kNoList ? first != kNoList : first != kNoList && first < before) {
        problem(c, path, "area %03d group %02d shows before group %02d", area, group, previous);
      }
      // Both arrays hold the same fact, the way derive_issue_dates fills them, so they must agree
      // even where it is kNoList.
      if (dates.later[area][previous] != first) {
        problem(c, path, "area %03d group %02d: its later list is not group %02d's first", area,
                previous, group);
      }
    }
    previous = group;
  }
  if (dates.later[area][previous] != kNoList) {
    problem(c, path, "area %03d group %02d: a later list after the last group", area, previous);
  }
}

// Dated exactly where VEKHIGH.DAT passes the group, and from the same list.
void check_dates_against_high_groups(Checker* c, const std::string& path, const IssueDates& dates,
                                     const std::string& high_path) {
  std::string bytes;
  std::string error;
  char header[kHighGroupHeaderSize + 1] = {};
  HighGroupTable table;
  if (!read_whole_file(high_path, &bytes, &error) ||
      !decode_high_group_file(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                              header, &table)) {
    return;  // told about already
  }
  char newest[kNewestListTextSize];
  newest_list_text(dates, newest);
  // Tables from different newest lists can differ in a great many groups, so one line says so and
  // the group-by-group comparison is not made.
  if (std::strcmp(newest, header) != 0) {
    problem(c, path, "its newest list is %s, %s's is %s", newest, kHighGroupFileName, header);
    return;
  }
  for (int area = 1; area <= kHighestArea; ++area) {
    // Never issued, whatever VEKHIGH.DAT says; the dating file holds it so.
    if (area == kNeverIssuedArea) continue;
    for (int group = 1; group <= 99; ++group) {
      bool passes = passes_high_group(table, static_cast<std::int16_t>(area),
                                      static_cast<std::int16_t>(group));
      if (passes != (dates.first[area][group] != kNoList)) {
        problem(c, path, "area %03d group %02d is %s, but %s says %s", area, group,
                passes ? "undated" : "dated", kHighGroupFileName,
                passes ? "issued" : "not issued");
      }
    }
  }
}

// Each dated group's years, as vek finds them, against its dates: the years
// of another build's lists go past them.
void check_years_against_dates(Checker* c, const IssueDates& dates, const std::string& years_path) {
  std::string bytes;
  std::string error;
  if (!read_whole_file(years_path, &bytes, &error)) return;  // told about already
  const auto* records = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t end = bytes.size() - bytes.size() % kYearRecordSize;
  // Said once, with the first such group: one build against another's
  // dates contradicts thousands.
  int contradicted = 0;
  char first[160] = "";
  std::size_t start = 0;  // where the area's lookups may start, as libvek's do
  for (int area = 1; area <= kHighestArea; ++area) {
    // Areas are visited in ascending order, so start only moves forward, and records of lower
    // areas are stepped over once instead of in each lookup.
    while (start < end && decode_year_record(records + start).area < area) {
      start += kYearRecordSize;
    }
    for (int group = 1; group <= 99; ++group) {
      if (dates.first[area][group] == kNoList) continue;
      // Set up afresh for each group, because a lookup reads forward from the area's first record;
      // start goes along with it as the offset of that record in the file.
      DataFile table;
      start_data_memory(&table, records + start, end - start, years_path.c_str(),
                        FileMode::binary);
      YearRecord record;
      DataError damaged;  // told about already
      if (find_years_of_issue(&table, start, static_cast<std::int16_t>(area),
                              static_cast<std::int16_t>(group), &record,
                              &damaged) != Lookup::found) {
        continue;
      }
      YearsOfIssue years = years_of_record(record);
      std::uint32_t list_date;
      YearsAgainstDates against = years_against_dates(years, dates, area, group, &list_date);
      // Agreement ends the test early, so the count goes up for contradictions alone. The first
      // one sees 0 and goes on to fill in the text; later ones are just counted.
      if (against == YearsAgainstDates::agree || contradicted++ > 0) continue;
      // A list date is one number, year first: 20031103 splits into 2003, 11 and 03.
      std::snprintf(first, sizeof first, "area %03d group %02d issued %d-%d, but %s shows %s by "
                    "%04lu-%02lu-%02lu", area, group, years.first, years.last,
                    kIssueDatesFileName,
                    against == YearsAgainstDates::first_after_shown ? "it issued" : "a later group",
                    static_cast<unsigned long>(list_date / 10000),
                    static_cast<unsigned long>(list_date / 100 % 100),
                    static_cast<unsigned long>(list_date % 100));
    }
  }
  if (contradicted > 0) {
    problem(c, years_path, "years contradict %s for %d group%s, the first: %s",
            kIssueDatesFileName, contradicted, contradicted == 1 ? "" : "s", first);
  }
}

// The dating file is not vek's: data without it is still whole.
void check_issue_dates(Checker* c, const std::string& path, const std::string& high_path,
                       const std::string& years_path) {
  std::error_code ec;
  // Looks at the link itself, so a dangling one counts as present and read_whole reports it,
  // instead of the file being taken as left out.
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return;
  std::string bytes;
  if (!read_whole(c, path, &bytes)) return;
  auto dates = std::make_unique<IssueDates>();
  char reason[kIssueDatesProblemSize];
  if (!decode_issue_dates(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                          dates.get(), reason)) {
    problem(c, path, "%s", reason);
    return;
  }
  for (int area = 1; area < kDatedAreas; ++area) check_area_dates(c, path, *dates, area);
  check_dates_against_high_groups(c, path, *dates, high_path);
  check_years_against_dates(c, *dates, years_path);
}

}  // namespace

int check_data_dir(const std::string& dir, std::FILE* out) {
  Checker c{out, 0};
  const char* built[] = {kHighGroupFileName, kYearFileName, kIssueDatesFileName};
  // One problem however many temporaries are left, since their paths come back joined by commas.
  // The checks below still run on the files in place.
  std::string left = unfinished_build(dir, built, std::size(built));
  if (!left.empty()) {
    problem(&c, left, "an unfinished build: run vekdata build again");
  }
  auto in_dir = [&](const char* name) { return (std::filesystem::path(dir) / name).string(); };
  check_high_groups(&c, in_dir(kHighGroupFileName));
  check_pocketbook(&c, in_dir(kPocketbookFileName));
  check_places(&c, in_dir(kPlaceFileName));
  check_years(&c, in_dir(kYearFileName));
  check_issue_dates(&c, in_dir(kIssueDatesFileName), in_dir(kHighGroupFileName),
                    in_dir(kYearFileName));
  return c.problems;
}
