// The page's scans: the bytes it is given, in the engine's memory, read as
// vekscan reads a file; their rows as vekscan -f csv writes them, which are
// both the download and the rows the page shows, a page at a time.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine.h"
#include "records/answer_names.h"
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

// Where each row of the CSV starts, the header's end first: the rows the
// page shows are the download's own. The engine's memory is far below 4 GiB.
struct RowStarts {
  std::uint32_t* at;
  std::size_t count;
  std::size_t capacity;
};

bool add_row_start(RowStarts* starts, std::size_t at) {
  if (!make_room(reinterpret_cast<void**>(&starts->at), &starts->capacity, starts->count + 1,
                 sizeof(std::uint32_t))) {
    return false;
  }
  starts->at[starts->count++] = static_cast<std::uint32_t>(at);
  return true;
}

// Which records get rows, as the page chooses them: vekscan --only's bits
// (format.h), and two of the page's own past them, for the records that can
// be Social Security Numbers today, as vek_possible tells, and those that
// cannot. A record with any of its bits set gets its row.
constexpr int kOnlyPossible = kOnlyToday + kTodayCount;
constexpr int kOnlyImpossible = kOnlyPossible + 1;
constexpr unsigned kPageOnlyAny = kOnlyAny | 1u << kOnlyPossible | 1u << kOnlyImpossible;

bool page_keeps(unsigned only, const RecordAnswer& judged, bool possible) {
  return only_keeps(only, judged) ||
         (only & 1u << (possible ? kOnlyPossible : kOnlyImpossible)) != 0;
}

// The encodings, by vekscan's --encoding names.
struct EncodingName {
  const char* name;
  Encoding encoding;
};
constexpr EncodingName kEncodingNames[] = {
    {"utf8", Encoding::utf8},     {"latin1", Encoding::latin1},   {"cp1252", Encoding::cp1252},
    {"utf16", Encoding::utf16},   {"utf16le", Encoding::utf16le}, {"utf16be", Encoding::utf16be}};

struct Scan {
  MemorySource source;
  std::unique_ptr<InputFile> input;
  std::unique_ptr<Block> block;
  CsvHeader header;  // a CSV file's, when a column is asked for by name
  bool running;
  bool csv;
  CsvColumn column;
  RowColumns download;  // of the CSV rows
  unsigned only;   // the records that get rows, as page_keeps takes it
  RowBuffer rows;  // CSV: the download, and the rows shown
  RowStarts starts;
  Tally tally;
  std::uint64_t possible;  // records that can be Social Security Numbers today
  std::uint64_t not_utf8;  // records with bytes that are not UTF-8
  std::string messages;  // said as the scan went on; the rows are whole
  std::string problem;   // why the scan stopped: no rows are given
};
Scan scan;

constexpr const char* kOutOfMemory = "out of memory: the results are not whole";

void free_scan() {
  free_rows(&scan.rows);
  std::free(scan.starts.at);
  scan.starts = RowStarts{};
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

// One record's answer: counted, and its CSV row written when it is chosen.
bool take_record(const Block& block, const Record& record, const unsigned char* text) {
  RecordAnswer answer = answer_record(shipped_data(), record, text, block.bytes);
  if (record.unclosed) {
    char why[64];
    unclosed_quote(nullptr, record.line, why, sizeof why);
    scan.messages += why;
    scan.messages += '\n';
  }
  count_answer(&scan.tally, answer);
  bool possible = vek_possible(&answer.answer, &answer.dating) != 0;
  if (possible) ++scan.possible;
  if (page_keeps(scan.only, answer, possible)) {
    FieldText texts[kKeptFields];
    KeptFields fields{texts, 0};
    if (scan.download.fields > 0) {
      fields = field_texts(block.fields + record.first_field, record.field_count, block.bytes,
                           texts);
    }
    return append_row(&scan.rows, Format::csv, scan.download, nullptr, record, text, answer,
                      &fields) &&
           add_row_start(&scan.starts, scan.rows.size);
  }
  return true;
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
// way; the bytes read as vekscan --encoding reads them, by its names. The
// rows are those of the records that only chooses (as web_scan_choices
// lays out its bits), masked as by vekscan --mask when mask, and with keep
// starting with the record's fields as with vekscan --keep; the counts
// cover all records. False, with web_scan_problem, when the scan cannot
// start; options it refuses leave the last scan's rows.
EMSCRIPTEN_KEEPALIVE int web_scan_begin(const unsigned char* bytes, std::size_t size,
                                        const char* column, const char* born_column,
                                        unsigned only, int mask, int keep,
                                        const char* encoding) {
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
  if ((only & kPageOnlyAny) == 0) return refuse("the rows need one kind of record or more");
  const EncodingName* read_as = nullptr;
  for (const EncodingName& e : kEncodingNames) {
    if (std::strcmp(e.name, encoding) == 0) read_as = &e;
  }
  if (read_as == nullptr) {
    return refuse("the encoding is utf8, latin1, cp1252, utf16, utf16le or utf16be");
  }
  free_scan();
  scan.messages.clear();
  scan.tally = Tally{};
  scan.possible = 0;
  scan.not_utf8 = 0;
  scan.csv = csv;
  scan.column = columns;
  scan.download = row_columns(false, born, mask != 0);
  scan.only = only & kPageOnlyAny;
  scan.source = MemorySource{bytes, size, 0};
  scan.input = std::make_unique<InputFile>();
  scan.block = std::make_unique<Block>();
  ReadOptions read_options;
  read_options.keep = keep != 0;
  read_options.encoding = read_as->encoding;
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
  if (!append_header(&scan.rows, Format::csv, scan.download, &names) ||
      !add_row_start(&scan.starts, scan.rows.size)) {
    return fail(kOutOfMemory);
  }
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

// Records that can be Social Security Numbers today, as vek_possible tells.
EMSCRIPTEN_KEEPALIVE double web_scan_possible() { return static_cast<double>(scan.possible); }

// The bits of web_scan_begin's only, as JSON: where the verdicts' and
// today's bits start, and the bits of "can be" and "cannot be" today.
EMSCRIPTEN_KEEPALIVE const char* web_scan_choices() {
  static std::string json;
  if (json.empty()) {
    json = "{\"verdict\":0,\"today\":" + std::to_string(kOnlyToday) +
           ",\"possible\":" + std::to_string(kOnlyPossible) +
           ",\"impossible\":" + std::to_string(kOnlyImpossible) + "}";
  }
  return json.c_str();
}

// The CSV, its header line first: the download, and the rows shown, until
// the next scan.
EMSCRIPTEN_KEEPALIVE const char* web_scan_rows() { return scan.rows.data; }
EMSCRIPTEN_KEEPALIVE int web_scan_rows_size() { return static_cast<int>(scan.rows.size); }

// How many rows there are past the header, and where row k, from 0, lies
// in the CSV: from web_scan_row_start(k) up to web_scan_row_start(k + 1);
// the header ends at web_scan_row_start(0).
EMSCRIPTEN_KEEPALIVE int web_scan_row_count() {
  return scan.starts.count == 0 ? 0 : static_cast<int>(scan.starts.count - 1);
}
EMSCRIPTEN_KEEPALIVE int web_scan_row_start(int k) {
  if (k < 0 || static_cast<std::size_t>(k) >= scan.starts.count) return 0;
  return static_cast<int>(scan.starts.at[k]);
}

// How many of the columns, first, are the record's kept fields.
EMSCRIPTEN_KEEPALIVE int web_scan_kept() { return static_cast<int>(scan.download.fields); }

// Frees what the scan read with; its rows stay until the next scan.
EMSCRIPTEN_KEEPALIVE void web_scan_end() {
  scan.block.reset();
  scan.input.reset();
  scan.running = false;
  scan.source = MemorySource{nullptr, 0, 0};
}

}  // extern "C"
