// libvek: the C interface over the answer tables.

#include "vek/vek.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "answer_keys.h"
#include "answer_tables.h"
#include "names.h"
#include "number/digits.h"
#include "number/fields.h"
#include "platform/library_directory.h"
#include "platform/paths.h"
#include "refdata/data_directory.h"
#include "refdata/place.h"
#include "refdata/pocketbook.h"
#include "refdata/years.h"

struct vek_data {
  AnswerTables tables;
};

namespace {

static_assert(VEK_AREA == kAreaRule && VEK_GROUP == kGroupRule && VEK_SERIAL == kSerialRule,
              "the field rules' bits are the interface's");

// A number's verdict by whether no rule rejects it.
constexpr int kVerdict[2] = {VEK_NOT_VALID, VEK_VALID};

// The readers share one line buffer, one chunk buffer and the data
// directory: one open at a time.
std::mutex open_lock;

void choose_directory(const char* dir) {
  if (dir != nullptr) {
    set_data_directory(dir);
    return;
  }
  choose_data_directory(program_directory, library_directory, name_exists);
}

bool data_file_exists(const char* name) {
  char path[kDataPathSize];
  return data_file_path(data_directory_in_use(), name, path, sizeof path) && name_exists(path);
}

using Fill = bool (*)(const HeldFile&, AnswerTables*, DataError*);

bool fill_from(const char* name, Fill fill, AnswerTables* tables, DataError* error) {
  HeldFile held;
  if (!hold_data_file(name, &held, error)) return false;
  bool filled = fill(held, tables, error);
  release_held_file(&held);
  return filled;
}

// A list is read a line at a time, as vek reads it: nothing of it is held.
using FillFromList = bool (*)(DataFile*, AnswerTables*, DataError*);

bool fill_from(const char* name, FillFromList fill, AnswerTables* tables, DataError* error) {
  DataFile list;
  if (!open_list(&list, name, error)) return false;
  bool filled = fill(&list, tables, error);
  close_data_file(&list);
  return filled;
}

// In the order vek reads them, so that the first problem is the one vek
// would meet first; then the dating file, which vek does not read and data
// may lack.
bool fill_tables(AnswerTables* tables, DataError* error) {
  return fill_from(kHighGroupFileName, fill_high_groups, tables, error) &&
         fill_from(kPocketbookFileName, fill_pocketbook, tables, error) &&
         fill_from(kPlaceFileName, fill_places, tables, error) &&
         fill_from(kYearFileName, fill_years, tables, error) &&
         (!data_file_exists(kIssueDatesFileName) ||
          fill_from(kIssueDatesFileName, fill_issue_dates, tables, error));
}

void say(char* message, std::size_t size, const DataError& error) {
  if (message != nullptr && size > 0) std::snprintf(message, size, "%s: %s", error.file, error.reason);
}

}  // namespace

vek_data* vek_open(const char* dir, char* message, size_t message_size) {
  auto* data = static_cast<vek_data*>(std::calloc(1, sizeof(vek_data)));
  DataError error{};
  std::lock_guard<std::mutex> hold(open_lock);
  if (data == nullptr) {
    set_data_error(&error, "vek_data", "%s", std::strerror(ENOMEM));
    say(message, message_size, error);
    return nullptr;
  }
  choose_directory(dir);
  bool filled = fill_tables(&data->tables, &error);
  if (!filled) say(message, message_size, error);
  // The caller's dir is not kept.
  set_data_directory("");
  if (filled) return data;
  vek_close(data);
  return nullptr;
}

void vek_close(vek_data* data) {
  if (data == nullptr) return;
  free_answer_tables(&data->tables);
  std::free(data);
}

const char* vek_data_date(const vek_data* data) { return data->tables.date; }

namespace {

// vek_check's answer for a number read as these fields.
void check_fields(const AnswerTables& tables, const NumberFields& fields, vek_answer* answer) {
  unsigned reasons = failed_field_rules(fields);
  // Without a branch on whether the rules passed, which is as good as
  // random: area 000 is never issued and has no place nor years, and stands
  // in for the areas the tables do not have and for an answer that shows
  // neither. Products, not choices, which the compiler makes branches.
  const int fields_pass = reasons == 0;
  const int area = fields.area * fields_pass;
  reasons |= static_cast<unsigned>(fields_pass & !is_issued(tables, area, fields.group)) *
             VEK_NOT_ISSUED;
  if (in_pocketbook(tables, fields)) reasons |= VEK_POCKETBOOK;

  const int valid = reasons == 0;
  answer->verdict = kVerdict[valid];
  answer->reasons = reasons;
  answer->area = fields.area;
  answer->group = fields.group;
  answer->serial = fields.serial;
  const int shown = area * valid;
  answer->place = tables.has_place[shown] ? tables.place[shown] : nullptr;
  const TableYears& years = tables.years[shown][fields.group];
  answer->first_year = years.first;
  answer->last_year = years.last;
}

}  // namespace

void vek_check(const vek_data* data, const char* text, size_t length, vek_answer* answer) {
  *answer = vek_answer{VEK_MALFORMED, VEK_BLANK, -1, -1, -1, nullptr, 0, 0};
  if (text == nullptr) return;
  NumberFields fields;
  if (!common_spelling_fields(text, length, &fields)) {
    char digits[kDigitsExamined + 1];
    std::size_t kept = extract_digits_into(text, length, digits);
    if (kept != kNumberDigits) {
      if (kept > 0) answer->reasons = kept < kNumberDigits ? VEK_TOO_FEW_DIGITS : VEK_TOO_MANY_DIGITS;
      return;
    }
    fields = compute_fields(digits);
  }
  check_fields(data->tables, fields, answer);
}

namespace {

constexpr int kFirstItinArea = 900;

// The IRS's ITIN groups: 50-65, 70-88, 90-92 and 94-99.
bool is_itin_group(int group) {
  return (group >= 50 && group <= 65) || (group >= 70 && group <= 88) ||
         (group >= 90 && group <= 92) || group >= 94;
}

// Whether vek_check could have given the answer: the rest reads tables by its fields.
bool is_checked_number(const vek_answer& answer) {
  return (answer.verdict == VEK_VALID || answer.verdict == VEK_NOT_VALID) && answer.area >= 0 &&
         answer.area <= 999 && answer.group >= 0 && answer.group < kGroupSlots &&
         answer.serial >= 0 && answer.serial <= 9999;
}

// vek_date_answer's dating, from the tables.
void date_answer(const AnswerTables& tables, const vek_answer& answer, vek_dating* dating) {
  *dating = vek_dating{VEK_TODAY_MALFORMED, 0, 0};
  if (!is_checked_number(answer)) return;
  int area = answer.area;
  int group = answer.group;
  if (area == 0 || area == kNeverIssuedArea || group == 0 || answer.serial == 0) {
    dating->today = VEK_TODAY_IMPOSSIBLE;
  } else if (answer.reasons & VEK_POCKETBOOK) {
    // Before the ITIN test: advertising numbers such as 987-65-4320 lie in
    // ITIN groups, and what a user must hear is that they are misused.
    dating->today = VEK_TODAY_MISUSED;
  } else if (area >= kFirstItinArea) {
    dating->today = is_itin_group(group) ? VEK_TODAY_ITIN : VEK_TODAY_IMPOSSIBLE;
  } else if (!tables.dated) {
    dating->today = VEK_TODAY_UNKNOWN;
  } else {
    std::uint8_t first = tables.dates.first[area][group];
    if (first == kNoList) {
      dating->today = VEK_TODAY_ASSIGNABLE;
      return;
    }
    dating->today = VEK_TODAY_ISSUED;
    // The list before the first that showed it; none when the first list did.
    dating->issued_after = first > 0 ? tables.dates.list_date[first - 1] : 0;
    dating->issued_by = list_date_at(tables.dates, tables.dates.later[area][group]);
  }
}

// In the keys' table, the pocketbook's bit marks an area and group that a
// listed number has: its numbers are checked whole.
constexpr unsigned kLookAgain = VEK_POCKETBOOK;

}  // namespace

// Each area and group's key, from the answers vek_check and vek_date_answer
// give a number of theirs with serial 0001.
void fill_answer_keys(const vek_data* data, AnswerKeys* keys) {
  const AnswerTables& tables = data->tables;
  for (int area = 0; area < 1000; ++area) {
    for (int group = 0; group < kGroupSlots; ++group) {
      NumberFields fields{static_cast<std::int16_t>(area), static_cast<std::int16_t>(group), 1};
      vek_answer answer;
      check_fields(tables, fields, &answer);
      vek_dating dating;
      date_answer(tables, answer, &dating);
      keys->slots[area * kGroupSlots + group] = static_cast<std::uint8_t>(
          answer.reasons | static_cast<unsigned>(dating.today) << kKeyTodayShift);
    }
  }
  for (std::size_t k = 0; k < tables.pocketbook_count; ++k) {
    std::uint32_t number = tables.pocketbook[k];
    keys->slots[number / 1000000 * kGroupSlots + number / 10000 % 100] |= kLookAgain;
  }
}

void vek_date_answer(const vek_data* data, const vek_answer* given, vek_dating* dating) {
  date_answer(data->tables, *given, dating);
}

bool quick_answer_key(const AnswerKeys& keys, const char* text, std::size_t length,
                      unsigned* key) {
  int slot;
  bool serial_zero;
  if (!common_spelling_slot(text, length, &slot, &serial_zero)) return false;
  *key = keys.slots[slot];
  return !serial_zero && (*key & kLookAgain) == 0;
}

void key_answer(unsigned key, vek_answer* answer, vek_dating* dating) {
  unsigned reasons = key & ((1u << kKeyTodayShift) - 1);
  *answer = vek_answer{kVerdict[reasons == 0], reasons, -1, -1, -1, nullptr, 0, 0};
  *dating = vek_dating{static_cast<int>(key >> kKeyTodayShift), 0, 0};
}

void vek_date(const vek_data* data, const char* text, size_t length, vek_dating* dating) {
  vek_answer answer;
  vek_check(data, text, length, &answer);
  vek_date_answer(data, &answer, dating);
}

const char* vek_version(void) { return VEK_VERSION; }

size_t vek_check_many(const vek_data* data, const char* texts, const size_t* lengths,
                      size_t count, vek_answer* answers, vek_dating* datings) {
  size_t valid = 0;
  const char* text = texts;
  for (size_t k = 0; k < count; ++k) {
    vek_check(data, text, lengths[k], &answers[k]);
    if (answers[k].verdict == VEK_VALID) ++valid;
    if (datings != nullptr) vek_date_answer(data, &answers[k], &datings[k]);
    text += lengths[k];
  }
  return valid;
}

int vek_possible(const vek_answer* answer, const vek_dating* dating) {
  if (dating->today == VEK_TODAY_ISSUED || dating->today == VEK_TODAY_ASSIGNABLE) return 1;
  // Undated data cannot tell assignable from never used: the lists decide.
  return dating->today == VEK_TODAY_UNKNOWN && answer->verdict == VEK_VALID;
}

long vek_first_list_date(const vek_data* data) {
  return data->tables.dated ? static_cast<long>(data->tables.dates.list_date[0]) : 0;
}

const char* vek_verdict_name(int verdict) {
  return verdict >= 0 && verdict < VEK_VERDICT_COUNT ? kVerdictNames[verdict] : nullptr;
}

const char* vek_reason_name(int index) {
  return index >= 0 && index < VEK_REASON_COUNT ? kVekReasonNames[index] : nullptr;
}

const char* vek_today_name(int today) {
  return today >= 0 && today < VEK_TODAY_COUNT ? kTodayNames[today] : nullptr;
}
