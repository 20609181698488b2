#pragma once

// The rows vekscan writes: one per record, in TSV, CSV or JSON lines.

#include <cstddef>

#include "answer_names.h"
#include "input.h"
#include "options.h"
#include "record_answer.h"
#include "vek/vek.h"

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
