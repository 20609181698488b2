/*
 * Prints a data file as text without judging the two plain tables: values out of range, spare
 * bytes and incomplete records are shown, not refused. dump_data_file reads the whole file, then
 * picks a format in a fixed order: the dating file by name or magic, the high-group table by name
 * or content, and the year table for whatever is left. The dating file is stricter, as it has to
 * decode before any of it is printed.
 */
#include "dump.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>

#include "refdata/high_group.h"
#include "refdata/issue_dates.h"
#include "refdata/years.h"
#include "whole_file.h"

namespace {

void dump_high_groups(const std::string& bytes, std::FILE* out) {
  std::fputs("header ", out);
  for (std::size_t at = 0; at < std::min(bytes.size(), kHighGroupHeaderSize); ++at) {
    unsigned char c = static_cast<unsigned char>(bytes[at]);
    if (c >= 0x20 && c < 0x7F) {
      std::fputc(c, out);
    } else {
      std::fprintf(out, "\\x%02x", c);
    }
  }
  std::fputc('\n', out);
  // Runs to the end of the file, not of the table: offset 736 is area 728, and bytes from 737 on
  // print as unused. A file no longer than the header prints no areas.
  for (std::size_t at = kHighGroupHeaderSize; at < bytes.size(); ++at) {
    std::size_t area = at - kHighGroupHeaderSize;
    unsigned group = static_cast<unsigned char>(bytes[at]);
    if (area <= static_cast<std::size_t>(kHighestArea)) {
      std::fprintf(out, "area %03zu group %02u\n", area, group);
    } else {
      std::fprintf(out, "offset %zu unused %u\n", at, group);
    }
  }
}

void dump_years(const std::string& bytes, std::FILE* out) {
  std::size_t at = 0;
  for (; at + kYearRecordSize <= bytes.size(); at += kYearRecordSize) {
    YearRecord r = decode_year_record(reinterpret_cast<const unsigned char*>(bytes.data() + at));
    std::fprintf(out, "area %03u group %02d years %02d-%02d", r.area, r.group, r.first_year,
                 r.last_year);
    // The stored values are printed in any case and the full years just for a record in range, so
    // a year byte of FF shows as -1 with nothing in parentheses.
    if (year_record_in_range(r)) {
      std::fprintf(out, " (%d-%d)", full_year(r.first_year), full_year(r.last_year));
    }
    std::fputc('\n', out);
  }
  if (at < bytes.size()) std::fprintf(out, "offset %zu incomplete record\n", at);
}

void put_list_date(std::uint32_t date, std::FILE* out) {
  if (date == 0) {
    std::fputs("-", out);
  } else {
    std::fprintf(out, "%04lu-%02lu-%02lu", static_cast<unsigned long>(date / 10000),
                 static_cast<unsigned long>(date / 100 % 100), static_cast<unsigned long>(date % 100));
  }
}

// The lists, then a line for each dated group: the first list that showed
// it, and the first that showed a later one.
bool dump_issue_dates(const std::string& path, const std::string& bytes, std::FILE* out,
                      std::string* error) {
  auto dates = std::make_unique<IssueDates>();
  char problem[kIssueDatesProblemSize];
  if (!decode_issue_dates(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                          dates.get(), problem)) {
    *error = path + ": " + problem;
    return false;
  }
  for (int k = 0; k < dates->list_count; ++k) {
    std::fprintf(out, "list %d ", k);
    put_list_date(dates->list_date[k], out);
    std::fputc('\n', out);
  }
  for (int area = 0; area < kDatedAreas; ++area) {
    for (int group = 0; group < kDatedGroups; ++group) {
      std::uint8_t first = dates->first[area][group];
      if (first == kNoList) continue;
      std::fprintf(out, "area %03d group %02d first ", area, group);
      put_list_date(list_date_at(*dates, first), out);
      std::fputs(" later ", out);
      put_list_date(list_date_at(*dates, dates->later[area][group]), out);
      std::fputc('\n', out);
    }
  }
  return true;
}

std::string upper(std::string s) {
  // The cast matters: toupper is undefined for negative values other than EOF, and a plain char
  // above 0x7F can be negative.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// By its name when it has one of the two; otherwise by its content: the
// high-group table is 736 or 737 bytes and starts with a date.
bool is_high_group_file(const std::string& path, const std::string& bytes) {
  std::string name = upper(std::filesystem::path(path).filename().string());
  if (name == kHighGroupFileName) return true;
  if (name == kYearFileName) return false;
  // Neither size is a multiple of the five-byte year record (736 is 147 records and 1 byte), so a
  // year table of whole records is not mistaken for this one under another name.
  if (bytes.size() != kHighGroupMinFileSize && bytes.size() != kHighGroupFullFileSize) return false;
  return std::all_of(bytes.begin(), bytes.begin() + kHighGroupHeaderSize,
                     [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool dump_data_file(const std::string& path, std::FILE* out, std::string* error) {
  std::string bytes;
  if (!read_whole_file(path, &bytes, error)) return false;
  std::string name = upper(std::filesystem::path(path).filename().string());
  // The magic counts under any name, so a dating file saved as VEKHIGH.DAT is still dumped as
  // dates.
  if (name == kIssueDatesFileName ||
      bytes.compare(0, kIssueDatesMagicSize, kIssueDatesMagic) == 0) {
    return dump_issue_dates(path, bytes, out, error);
  }
  if (is_high_group_file(path, bytes)) {
    dump_high_groups(bytes, out);
  } else {
    dump_years(bytes, out);
  }
  return true;
}
