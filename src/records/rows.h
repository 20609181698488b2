#pragma once

// The rows vekscan writes: one per record, in TSV, CSV or JSON lines.

#include <cstddef>

#include "answer_names.h"
#include "input.h"
#include "format.h"
#include "record_answer.h"
#include "vek/vek.h"

// Rows as they are written, grown with malloc.
struct RowBuffer {
  char* data;
  std::size_t size;
  std::size_t capacity;
};

void free_rows(RowBuffer* rows);

// vekscan's columns, in the order rows give them: the one table the header,
// the TSV and CSV rows and the JSON keys are written from.
enum class Column {
  file, line, input, number, verdict, reasons, area, group, serial, place, years, today,
  possible, issued_after, issued_by, before_birth
};
struct ColumnName {
  Column column;
  const char* name;
};
inline constexpr ColumnName kColumns[] = {
    {Column::file, "file"},       {Column::line, "line"},
    {Column::input, "input"},     {Column::number, "number"},
    {Column::verdict, "verdict"}, {Column::reasons, "reasons"},
    {Column::area, "area"},       {Column::group, "group"},
    {Column::serial, "serial"},   {Column::place, "place"},
    {Column::years, "years"},     {Column::today, "today"},
    {Column::possible, "possible"},
    {Column::issued_after, "issued_after"}, {Column::issued_by, "issued_by"},
    {Column::before_birth, "before_birth"}};
inline constexpr std::size_t kColumnCount = sizeof kColumns / sizeof kColumns[0];

// With --mask, what is shown of a number: its last four digits after this.
inline constexpr char kMaskedPrefix[] = "***-**-";

// The JSON key of the input record's fields (--keep): an object keyed by the
// header's names, or, with no header, an array of texts.
inline constexpr char kKeptKey[] = "record";

// The texts of the input record's own fields, for --keep, as split by the
// reader: each as it stands in the input, quotes undone; a cut one (at most
// kTextBytesChecked bytes) is shown with "..." after it, as input is.
struct FieldText {
  const unsigned char* text;
  std::size_t length;
  bool cut;
};
struct KeptFields {
  const FieldText* fields;
  std::size_t count;
};

// The first count of fields (a record's or a header's, in bytes) as the
// row writer takes them, in texts: at most kKeptFields.
KeptFields field_texts(const Field* fields, std::size_t count, const unsigned char* bytes,
                       FieldText (&texts)[kKeptFields]);

// The keys of a JSON row's record, made once from the header's names: each
// a JSON string, as the row writer writes a text, and its colon. An empty
// name is field_N, N its number from 1; a name an earlier key already has
// gets _2, or the first of _3, _4... that makes it new. No two keys are
// the same: a JSON reader that keeps one value a key loses no field.
inline constexpr std::size_t kRecordKeysBytes =
    6 * (kKeptBytes + 3 * kKeptFields) + 16 * kKeptFields;
struct RecordKeys {
  std::size_t count;
  std::size_t end[kKeptFields];  // of each key, in text
  char text[kRecordKeysBytes];
};

// The keys of names (at most kKeptFields).
void record_keys(const KeptFields& names, RecordKeys* keys);

// Which columns rows have besides the answer's own, and how they are shown.
struct RowColumns {
  bool file;          // the FILE's name first
  bool before_birth;  // the birth-date test last
  bool mask;          // no more than a number's last four digits anywhere in a row, and
                      // nothing that names its area or group: place, years, dates
  std::size_t fields;  // --keep: each row starts with exactly this many of the record's fields
                       // (missing ones empty, extra ones left out); 0 without --keep
  std::size_t number_field;  // of those, the number's own, masked as input is; kNoColumn
  const RecordKeys* keys;    // JSON: the record's keys, one a field; nullptr: an array
};

// The columns of rows: fields is how many of a record's fields they start
// with (0 or kNoColumn: none), number the checked field's index among a
// record's. Inline: vekscan asks for each row's.
// keys, when given, has a key for each of the fields.
inline RowColumns row_columns(bool file, bool before_birth, bool mask, std::size_t fields = 0,
                              std::size_t number = kNoColumn, const RecordKeys* keys = nullptr) {
  if (fields == kNoColumn) fields = 0;
  if (keys != nullptr && keys->count != fields) keys = nullptr;
  return RowColumns{file, before_birth, mask, fields, number < fields ? number : kNoColumn, keys};
}

// The header line of TSV and CSV: the kept fields' names when columns.fields
// (names, the input's header), then vekscan's; nothing for JSON lines. False
// when memory runs out.
bool append_header(RowBuffer* rows, Format format, RowColumns columns,
                   const KeptFields* names = nullptr);

// The row of a record whose text is text, answered by judged. file is the
// FILE's name as given, when columns.file; kept the record's fields, when
// columns.fields. Every text is written as valid UTF-8: a byte that starts no
// UTF-8 character becomes U+FFFD. False when memory runs out.
bool append_row(RowBuffer* rows, Format format, RowColumns columns, const char* file,
                const Record& record, const unsigned char* text, const RecordAnswer& judged,
                const KeptFields* kept = nullptr);
