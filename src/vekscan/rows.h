#pragma once

// The rows vekscan writes: one per record, in TSV, CSV or JSON lines.

#include <cstddef>

#include "input.h"
#include "options.h"
#include "vek/vek.h"

// The names of the reasons, in the order rows give them.
inline constexpr int kReasonCount = 5;
inline constexpr unsigned kReasonBits[kReasonCount] = {VEK_AREA, VEK_GROUP, VEK_SERIAL,
                                                      VEK_NOT_ISSUED, VEK_POCKETBOOK};
inline constexpr const char* kReasonNames[kReasonCount] = {"area", "group", "serial",
                                                          "not-issued", "pocketbook"};
inline constexpr const char* kVerdictNames[] = {"valid", "not-valid", "malformed"};
// By VEK_TODAY_*.
inline constexpr int kTodayCount = 7;
inline constexpr const char* kTodayNames[kTodayCount] = {
    "malformed", "impossible", "itin", "misused", "issued", "assignable", "unknown"};

// Whether the whole group had been issued before the holder's birth: unknown
// when the date is missing or unreadable, or the number is not issued.
enum class BeforeBirth { unknown, yes, no };
inline constexpr const char* kBeforeBirthNames[] = {"", "yes", "no"};

// What a record is judged: vek's answer, what the number can be today, and,
// with a birth-date column, whether its group was used up before the birth.
struct RecordAnswer {
  vek_answer answer;
  vek_dating dating;
  BeforeBirth before_birth;
  bool born_unreadable;  // a birth date was there but could not be read
};

// Rows as they are written, grown with malloc.
struct RowBuffer {
  char* data;
  std::size_t size;
  std::size_t capacity;
};

void free_rows(RowBuffer* rows);

// Which columns rows have besides the answer's own.
struct RowColumns {
  bool file;          // the FILE's name first
  bool before_birth;  // the birth-date test last
};

// The header line of TSV and CSV; nothing for JSON lines. False when memory
// runs out.
bool append_header(RowBuffer* rows, Format format, RowColumns columns);

// The row of a record whose text is text, answered by judged. file is the
// FILE's name as given, when columns.file. False when memory runs out.
bool append_row(RowBuffer* rows, Format format, RowColumns columns, const char* file,
                const Record& record, const unsigned char* text, const RecordAnswer& judged);
