/*
 * Produces the whole answer for one number: it loads the high-group table, extracts the digits,
 * applies the rules, searches the pocketbook list, then prints either the not-valid line or the
 * place and years. Steps write to out as they go, so their order is the order of the output. Each
 * list or year lookup closes its file before its answer is printed. A failed step leaves its
 * reason in the DataError, which data_trouble prints to end the run.
 */
#include "report/report.h"

#include <cstring>

#include "number/digits.h"
#include "number/fields.h"
#include "refdata/high_group.h"
#include "refdata/list_file.h"
#include "refdata/place.h"
#include "refdata/pocketbook.h"
#include "refdata/years.h"
#include "report/alert_tone.h"

namespace {

// Calls of report_number share this table, and list_line as well, so two of them must not overlap.
HighGroupTable high_groups;

Lookup pocketbook_alert(std::FILE* out, const char* digits, void (*alert_tone)(),
                        DataError* error) {
  DataFile list;
  if (!open_list(&list, kPocketbookFileName, error)) return Lookup::failed;
  Lookup listed = find_pocketbook_number(&list, digits, error);
  close_data_file(&list);
  // Hands back both failed and not_found; the caller has to tell them apart.
  if (listed != Lookup::found) return listed;
  std::fputs(kPocketbookAlert, out);
  if (alert_tone != nullptr) {
    // The alert is to be seen while the tone sounds.
    std::fflush(out);
    alert_tone();
  }
  return Lookup::found;
}

Reported data_trouble(std::FILE* out, std::FILE* err, const DataError& error) {
  // What was found before the trouble comes first, on a terminal too.
  std::fflush(out);
  report_trouble(err, error.file, error.reason);
  return Reported::data_trouble;
}

}  // namespace

Reported report_number(std::FILE* out, std::FILE* err, const char* text, void (*alert_tone)()) {
  DataError error;
  // Loading comes before the argument is looked at, so an unusable table is reported even where
  // the usage line would be due.
  if (!load_high_group_table(&high_groups, &error)) return data_trouble(out, err, error);

  const char* digits = text != nullptr ? extract_digits(text) : "";
  if (std::strlen(digits) != kNumberDigits) {
    std::fputs(kUsageLine, err);
    return Reported::usage;
  }

  NumberFields fields = compute_fields(digits);
  std::int16_t is_valid = apply_field_rules(fields);
  // The table is consulted only for an area and group that have passed the field rules.
  if (is_valid && !passes_high_group(high_groups, fields.area, fields.group)) is_valid = 0;

  // The list is searched even for a number that has already failed, so its alert still comes out
  // ahead of the not-valid line.
  Lookup listed = pocketbook_alert(out, digits, alert_tone, &error);
  if (listed == Lookup::failed) return data_trouble(out, err, error);
  if (listed == Lookup::found) is_valid = 0;

  if (!is_valid) {
    std::fputs(kNotValidLine, out);
    return Reported::answered;
  }
  // Only a failure ends the run here. An area with no place prints nothing, and the years are
  // still looked up.
  if (report_place_of_issue(out, fields.area, &error) == Lookup::failed) {
    return data_trouble(out, err, error);
  }
  if (report_years_of_issue(out, fields.area, fields.group, &error) == Lookup::failed) {
    return data_trouble(out, err, error);
  }
  return Reported::answered;
}

void report_trouble(std::FILE* err, const char* what, const char* reason) {
  char line[kMessageLineSize];
  format_message_line(what, reason, line);
  std::fputs(line, err);
}

Lookup check_pocketbook_list(std::FILE* out, const char* digits, DataError* error) {
  // Sounds the real tone every time, where report_number leaves the choice to its caller.
  return pocketbook_alert(out, digits, play_alert_tone, error);
}

Lookup find_place_line(std::int16_t area, char text[kPlaceLineSize], DataError* error) {
  DataFile list;
  if (!open_list(&list, kPlaceFileName, error)) return Lookup::failed;
  PlaceOfIssue place;
  Lookup answer = find_place_of_issue(&list, area, &place, error);
  close_data_file(&list);
  // text is written only on found; after any other answer it must not be read.
  if (answer == Lookup::found) format_place_line(place.text, text);
  return answer;
}

Lookup report_place_of_issue(std::FILE* out, std::int16_t area, DataError* error) {
  char text[kPlaceLineSize];
  Lookup answer = find_place_line(area, text, error);
  if (answer != Lookup::found) return answer;
  // One write of the whole line: Windows' C library under Wine sends out
  // each formatted print at once, and a write that fails there has lost its
  // reason by the time the run ends.
  std::fputs(text, out);
  return Lookup::found;
}

Lookup report_years_of_issue(std::FILE* out, std::int16_t area, std::int16_t group,
                             DataError* error) {
  DataFile file;
  // Binary mode, since a record byte may equal a carriage return or Ctrl-Z, which text mode would
  // not pass through.
  if (!open_data_file(&file, kYearFileName, FileMode::binary, error)) return Lookup::failed;
  YearRecord record;
  Lookup answer = find_years_of_issue(&file, 0, area, group, &record, error);
  close_data_file(&file);
  if (answer != Lookup::found) return answer;
  // Written in one piece, as the place line is.
  char text[kYearsLineSize];
  format_years_line(years_of_record(record), text);
  std::fputs(text, out);
  return answer;
}
