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

// Rows as they are written, grown with malloc.
struct RowBuffer {
  char* data;
  std::size_t size;
  std::size_t capacity;
};

void free_rows(RowBuffer* rows);

// The header line of TSV and CSV; nothing for JSON lines. False when memory
// runs out.
bool append_header(RowBuffer* rows, Format format, bool with_file);

// The row of a record whose text is text, answered by answer. file is the
// FILE's name as given, or nullptr when rows have no file column. False
// when memory runs out.
bool append_row(RowBuffer* rows, Format format, const char* file, const Record& record,
                const unsigned char* text, const vek_answer& answer);
