// vek: checks one United States Social Security Number against the rules of
// its fields, the highest groups issued, and the lists of pocketbook numbers,
// places and years of issue.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "number/digits.h"
#include "number/fields.h"
#include "platform/interrupt_keys.h"
#include "platform/paths.h"
#include "platform/standard_descriptors.h"
#include "refdata/data_directory.h"
#include "refdata/high_group.h"
#include "refdata/place.h"
#include "refdata/pocketbook.h"
#include "refdata/printed_lines.h"
#include "refdata/years.h"

namespace {

constexpr int kStatusDone = 0;
constexpr int kStatusUsage = 1;
constexpr int kStatusTrouble = 2;

HighGroupTable high_groups;

int usage() {
  std::fputs(kUsageLine, stderr);
  return kStatusUsage;
}

void say(const char* what, const char* reason) {
  char line[kMessageLineSize];
  format_message_line(what, reason, line);
  std::fputs(line, stderr);
}

int data_trouble(const DataError& error) {
  // What was found before the trouble comes first, on a terminal too.
  std::fflush(stdout);
  say(error.file, error.reason);
  return kStatusTrouble;
}

// Everything written so far must have reached standard output, or the run
// did not do its job.
int finish(int status) {
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    say("standard output", errno != 0 ? std::strerror(errno) : "write error");
    return kStatusTrouble;
  }
  return status;
}

int run(int argc, char* argv[]) {
  DataError error;
  choose_data_directory(program_directory, nullptr, name_exists);
  if (!load_high_group_table(&high_groups, &error)) return data_trouble(error);

  if (argc < 2) return usage();
  const char* digits = extract_digits(argv[1]);
  if (std::strlen(digits) != kNumberDigits) return usage();

  NumberFields fields = compute_fields(digits);
  std::int16_t is_valid = apply_field_rules(fields);
  if (is_valid && !passes_high_group(high_groups, fields.area, fields.group)) is_valid = 0;

  Lookup listed = check_pocketbook_list(stdout, digits, &error);
  if (listed == Lookup::failed) return data_trouble(error);
  if (listed == Lookup::found) is_valid = 0;

  if (!is_valid) {
    std::fputs(kNotValidLine, stdout);
    return kStatusDone;
  }
  if (report_place_of_issue(stdout, fields.area, &error) == Lookup::failed) {
    return data_trouble(error);
  }
  if (report_years_of_issue(stdout, fields.area, fields.group, &error) == Lookup::failed) {
    return data_trouble(error);
  }
  return kStatusDone;
}

}  // namespace

int main(int argc, char* argv[]) {
  open_standard_descriptors();
  // A buffer of our own spares stdio its allocation and its probe of the
  // terminal; the answer is a few lines, written at the end or before a
  // message or the tone.
  static char output_buffer[4096];
  std::setvbuf(stdout, output_buffer, _IOFBF, sizeof output_buffer);
  ignore_interrupt_keys();
  report_broken_pipe_as_write_error();
  return finish(run(argc, argv));
}
