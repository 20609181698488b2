// The page's scans: the bytes it is given, in the engine's memory, read as
// vekscan reads a file; their rows as vekscan -f csv writes them, for the
// download, and what makes their values, which the page is given as JSON
// lines a page at a time.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine.h"
#include "records/column_option.h"
#include "records/input.h"
#include "records/input_hints.h"
#include "records/record_answer.h"
#include "records/rows.h"
#include "records/shown_text.h"
#include "records/tally.h"

namespace {

// The bytes being read: the worker's copy of the file.
struct MemorySource {
  const unsigned char* bytes;
  std::size_t size;
  std::size_t pos;
};

std::size_t read_memory(void* context, unsigned char* buf, std::size_t size, int*) {
  MemorySource* source = static_cast<MemorySource*>(context);
  std::size_t n = std::min(size, source->size - source->pos);
  std::memcpy(buf, source->bytes + source->pos, n);
  source->pos += n;
  return n;
}

// What a row is made from: its record's answer, line and text, held so
// that its values are written only for the rows the page shows.
struct PageRow {
  RecordAnswer judged;
  std::uint64_t line;
  std::uint32_t text_end;  // in the rows' texts; the engine's memory is far below 4 GiB
  std::uint16_t length;
  bool cut;
};

// Grows a malloc'd array to hold at least count items of size bytes.
bool make_room(void** items, std::size_t* capacity, std::size_t count, std::size_t size) {
  if (count <= *capacity) return true;
  std::size_t wanted = *capacity == 0 ? 4096 : *capacity;
  while (wanted < count) wanted *= 2;
  void* grown = std::realloc(*items, wanted * size);
  if (grown == nullptr) return false;
  *items = grown;
  *capacity = wanted;
  return true;
}

struct PageRows {
  PageRow* rows;
  std::size_t count;
  std::size_t capacity;
  unsigned char* texts;
  std::size_t texts_size;
  std::size_t texts_capacity;
};

bool add_page_row(PageRows* page, const Record& record, const unsigned char* text,
                  const RecordAnswer& judged) {
  std::size_t end = page->texts_size + record.length;
  if (!make_room(reinterpret_cast<void**>(&page->texts), &page->texts_capacity, end, 1) ||
      !make_room(reinterpret_cast<void**>(&page->rows), &page->capacity, page->count + 1,
                 sizeof(PageRow))) {
    return false;
  }
  std::memcpy(page->texts + page->texts_size, text, record.length);
  page->texts_size = end;
  page->rows[page->count++] =
      PageRow{judged, record.line, static_cast<std::uint32_t>(end), record.length, record.cut};
  return true;
}

void free_page_rows(PageRows* page) {
  std::free(page->rows);
  std::free(page->texts);
  *page = PageRows{};
}

struct Scan {
  MemorySource source;
  std::unique_ptr<InputFile> input;
  std::unique_ptr<Block> block;
  CsvHeader header;  // a CSV file's, when a column is asked for by name
  bool running;
  bool csv;
  CsvColumn column;
  RowColumns columns;   // of the rows shown
  RowColumns download;  // of the CSV rows
  unsigned only;   // the records the download has rows for, as vekscan --only
  RowBuffer rows;  // CSV, for the download
  PageRows page_rows;  // for the rows' values, a page at a time
  RowBuffer value; // the last row's values, as a JSON line
  Tally tally;
  std::uint64_t not_utf8;  // records with bytes that are not UTF-8
  std::string messages;  // said as the scan went on; the rows are whole
  std::string problem;   // why the scan stopped: no rows are given
};
Scan scan;

constexpr const char* kOutOfMemory = "out of memory: the results are not whole";

void free_scan() {
  free_rows(&scan.rows);
  free_rows(&scan.value);
  free_page_rows(&scan.page_rows);
  scan.block.reset();
  scan.input.reset();
  scan.running = false;
}

// Stops the scan for good: its rows are dropped.
int fail(const std::string& problem) {
  free_scan();
  scan.problem = problem;
  return 0;
}

// Refuses a scan's options: the last scan stays as it was.
int refuse(const char* problem) {
  scan.problem = problem;
  return 0;
}

// One record's answer: counted, its CSV row written, and held for its values.
bool take_record(const Block& block, const Record& record, const unsigned char* text) {
  RecordAnswer answer = answer_record(shipped_data(), record, text, block.bytes);
  if (record.unclosed) {
    char why[64];
    unclosed_quote(nullptr, record.line, why, sizeof why);
    scan.messages += why;
    scan.messages += '\n';
  }
  count_answer(&scan.tally, answer);
  if (only_keeps(scan.only, answer)) {
    FieldText texts[kKeptFields];
    KeptFields fields{texts, 0};
    if (scan.download.fields > 0) {
      fields = field_texts(block.fields + record.first_field, record.field_count, block.bytes,
                           texts);
    }
    if (!append_row(&scan.rows, Format::csv, scan.download, nullptr, record, text, answer,
                    &fields)) {
      return false;
    }
  }
  return add_page_row(&scan.page_rows, record, text, answer);
}

// The warnings vekscan gives at the end of its run, in the page's words:
// lines that look like CSV, bytes that are not UTF-8 read as UTF-8.
void say_input_hints() {
  char hint[1024];
  CsvLook look;
  CsvHeader names;
  if (!scan.csv && csv_look(scan.input->look, &look, &names)) {
    csv_hint(look, names, HintFor::page, hint, sizeof hint);
    scan.messages += hint;
    scan.messages += '\n';
  }
  if (scan.not_utf8 > 0) {
    not_utf8_hint(scan.not_utf8, HintFor::page, hint, sizeof hint);
    scan.messages += hint;
    scan.messages += '\n';
  }
}

}  // namespace

extern "C" {

// Starts a scan of the size bytes at bytes, which stay there until it ends:
// their lines, or, when column is not empty, CSV with that column, taken as
// vekscan -c takes it (a field number from 1, or a header name), and, when
// born is not empty, as vekscan --born the birth dates' column, the same
// way. The download has rows for the records only picks, as vekscan --only
// does (format.h's bits: 1 << VEK_VALID..., and today's), masked as by
// vekscan --mask when mask, and with keep starting with the record's fields as with vekscan
// --keep; the counts and the rows shown cover all, unmasked. False, with
// web_scan_problem, when the scan cannot start; options it refuses leave
// the last scan's rows.
EMSCRIPTEN_KEEPALIVE int web_scan_begin(const unsigned char* bytes, std::size_t size,
                                        const char* column, const char* born_column,
                                        unsigned only, int mask, int keep) {
  // Options refused before the last scan is touched: a download asked for
  // again with other options leaves the rows shown as they are.
  scan.problem.clear();
  bool csv = column[0] != '\0';
  bool born = born_column[0] != '\0';
  CsvColumn columns{0, kNoColumn};
  bool by_name = false;
  bool born_by_name = false;
  if (csv && !take_column(column, &columns.index, &by_name)) return refuse(kColumnTakes);
  if (born && !take_column(born_column, &columns.born, &born_by_name)) return refuse(kBornTakes);
  if (born && !csv) {
    return refuse("a birth-date column is read from CSV input: give the numbers' column too");
  }
  if (keep != 0 && !csv) {
    return refuse("a record's fields are kept from CSV input: give the numbers' column too");
  }
  if ((only & kOnlyAny) == 0) return refuse("the download needs the rows of one verdict or more");
  free_scan();
  scan.messages.clear();
  scan.tally = Tally{};
  scan.not_utf8 = 0;
  scan.csv = csv;
  scan.column = columns;
  scan.columns = row_columns(false, born, false);
  scan.download = row_columns(false, born, mask != 0);
  scan.only = only & kOnlyAny;
  scan.source = MemorySource{bytes, size, 0};
  scan.input = std::make_unique<InputFile>();
  scan.block = std::make_unique<Block>();
  ReadOptions read_options;
  read_options.keep = keep != 0;
  start_input(scan.input.get(), ByteSource{read_memory, &scan.source}, read_options, "-");
  // CSV's first record is its header, as in vekscan: where columns by name are.
  const char* name = by_name ? column : nullptr;
  const char* born_name = born_by_name ? born_column : nullptr;
  const char* missing = nullptr;
  scan.header.any = false;
  scan.header.count = 0;
  if (scan.csv &&
      !read_csv_header(scan.input.get(), name, born_name, &scan.column, &scan.header,
                       &missing) &&
      missing != nullptr) {
    char why[768];
    missing_column(scan.header, missing, why, sizeof why);
    return fail(why);
  }
  // With keep, as many of a record's fields as the header has, the number's masked too.
  FieldText texts[kKeptFields];
  KeptFields names = field_texts(scan.header.fields, scan.header.count, scan.header.bytes, texts);
  if (scan.input->options.keep) {
    scan.download = row_columns(false, born, mask != 0, scan.header.count, scan.column.index);
  }
  if (!append_header(&scan.rows, Format::csv, scan.download, &names)) return fail(kOutOfMemory);
  scan.running = true;
  return 1;
}

// Checks up to blocks more blocks; true while there is more to check.
EMSCRIPTEN_KEEPALIVE int web_scan_step(int blocks) {
  if (!scan.running) return 0;
  for (int k = 0; k < blocks; ++k) {
    Block& block = *scan.block;
    bool any = scan.csv ? read_csv_block(scan.input.get(), scan.column, &block)
                        : read_line_block(scan.input.get(), &block);
    if (!any) {
      scan.running = false;
      say_input_hints();
      return 0;
    }
    scan.not_utf8 += not_utf8_records(block);
    bool whole = true;
    for_each_record(block, [&block, &whole](const Record& record, const unsigned char* text) {
      whole = whole && take_record(block, record, text);
    });
    if (!whole) return fail(kOutOfMemory);
  }
  return 1;
}

EMSCRIPTEN_KEEPALIVE double web_scan_bytes_read() {
  return scan.input ? static_cast<double>(scan.input->bytes_read) : 0;
}
EMSCRIPTEN_KEEPALIVE const char* web_scan_problem() { return scan.problem.c_str(); }
EMSCRIPTEN_KEEPALIVE const char* web_scan_messages() { return scan.messages.c_str(); }

// The counts, in the order web_names lists them.
EMSCRIPTEN_KEEPALIVE double web_scan_count(int k) {
  if (k < 0 || static_cast<std::size_t>(k) >= kCountEntries) return 0;
  CountEntry entries[kCountEntries];
  count_entries(scan.tally, entries);
  return entries[k].value;
}

// The CSV rows, until web_scan_end.
EMSCRIPTEN_KEEPALIVE const char* web_scan_rows() { return scan.rows.data; }
EMSCRIPTEN_KEEPALIVE int web_scan_rows_size() { return static_cast<int>(scan.rows.size); }

// How many rows the scan has; row k's verdict.
EMSCRIPTEN_KEEPALIVE int web_scan_row_count() { return static_cast<int>(scan.page_rows.count); }
static bool is_row(int k) { return k >= 0 && static_cast<std::size_t>(k) < scan.page_rows.count; }
EMSCRIPTEN_KEEPALIVE int web_scan_row_verdict(int k) {
  return is_row(k) ? scan.page_rows.rows[k].judged.answer.verdict : 0;
}

// Row k, from 0, as vekscan writes it in JSON lines (its line feed last),
// web_scan_row_size bytes; until the next call. Empty past the rows, or
// when memory runs out.
EMSCRIPTEN_KEEPALIVE const char* web_scan_row(int k) {
  scan.value.size = 0;
  if (!is_row(k)) return "";
  const PageRow& row = scan.page_rows.rows[k];
  Record record{};
  record.line = row.line;
  record.length = row.length;
  record.cut = row.cut;
  const unsigned char* text = scan.page_rows.texts + row.text_end - row.length;
  if (!append_row(&scan.value, Format::jsonl, scan.columns, nullptr, record, text, row.judged)) {
    scan.value.size = 0;
    return "";
  }
  return scan.value.data;
}
EMSCRIPTEN_KEEPALIVE int web_scan_row_size() { return static_cast<int>(scan.value.size); }

// Frees what the scan read with and its CSV rows, which the caller has
// taken; what makes the rows' values stays until the next scan.
EMSCRIPTEN_KEEPALIVE void web_scan_end() {
  free_rows(&scan.rows);
  scan.block.reset();
  scan.input.reset();
  scan.running = false;
  scan.source = MemorySource{nullptr, 0, 0};
}

}  // extern "C"
