// The page's scans: the bytes it is given, in the engine's memory, read as
// vekscan reads a file; their rows as vekscan -f csv writes them, for the
// download, and as JSON lines, the values the page shows a page at a time.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine.h"
#include "vekscan/input.h"
#include "vekscan/rows.h"
#include "vekscan/tally.h"

namespace {

// The bytes being read: the worker's copy of the file.
struct MemorySource {
  const unsigned char* bytes;
  std::size_t size;
  std::size_t pos;
};
MemorySource source;

std::size_t read_memory(std::FILE*, unsigned char* buf, std::size_t size, int*) {
  std::size_t n = std::min(size, source.size - source.pos);
  std::memcpy(buf, source.bytes + source.pos, n);
  source.pos += n;
  return n;
}

// Where each row of values ends in their bytes, and its verdict, for the
// page's filter.
struct RowAt {
  std::uint32_t end;
  std::uint8_t verdict;
};

struct RowIndex {
  RowAt* rows;
  std::size_t count;
  std::size_t capacity;
};

bool append_index(RowIndex* index, RowAt row) {
  if (index->count == index->capacity) {
    std::size_t wanted = index->capacity == 0 ? 4096 : 2 * index->capacity;
    void* grown = std::realloc(index->rows, wanted * sizeof(RowAt));
    if (grown == nullptr) return false;
    index->rows = static_cast<RowAt*>(grown);
    index->capacity = wanted;
  }
  index->rows[index->count++] = row;
  return true;
}

struct Scan {
  std::unique_ptr<InputFile> input;
  std::unique_ptr<Block> block;
  bool running;
  bool csv;
  CsvColumn column;
  RowColumns columns;
  RowBuffer rows;    // CSV, for the download
  RowBuffer values;  // JSON lines, a row at a time for the page
  RowIndex index;
  Tally tally;
  std::string messages;  // said as the scan went on; the rows are whole
  std::string problem;   // why the scan stopped: no rows are given
};
Scan scan;

constexpr const char* kOutOfMemory = "out of memory: the results are not whole";

void free_scan() {
  free_rows(&scan.rows);
  free_rows(&scan.values);
  std::free(scan.index.rows);
  scan.index = RowIndex{nullptr, 0, 0};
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

// One record's answer: counted, and its row in both forms.
bool take_record(const Record& record, const unsigned char* text, const unsigned char* bytes) {
  RecordAnswer answer = answer_record(shipped_data(), record, text, bytes);
  if (record.unclosed) {
    scan.messages += "line " + std::to_string(record.line) + ": unclosed quote\n";
  }
  count_answer(&scan.tally, answer);
  if (!append_row(&scan.rows, Format::csv, scan.columns, nullptr, record, text, answer) ||
      !append_row(&scan.values, Format::jsonl, scan.columns, nullptr, record, text, answer)) {
    return false;
  }
  // The engine's memory is far below 4 GiB.
  return append_index(&scan.index, RowAt{static_cast<std::uint32_t>(scan.values.size),
                                         static_cast<std::uint8_t>(answer.answer.verdict)});
}

}  // namespace

extern "C" {

// Starts a scan of the size bytes at bytes, which stay there until it ends:
// their lines, or with csv its column by number (from 1) or, when name is not
// empty, by its header's name, and as vekscan --born the birth dates' column,
// the same way (born_number 0 and born_name empty for none). False, with
// web_scan_problem, when the scan cannot start.
int web_scan_begin(const unsigned char* bytes, std::size_t size, int csv, int column_number,
                   const char* name, int born_number, const char* born_name) {
  free_scan();
  scan.messages.clear();
  scan.problem.clear();
  scan.tally = Tally{};
  scan.csv = csv != 0;
  bool born = born_number > 0 || born_name[0] != '\0';
  scan.column = CsvColumn{column_number > 0 ? static_cast<std::size_t>(column_number - 1) : 0,
                          born_number > 0 ? static_cast<std::size_t>(born_number - 1) : kNoColumn};
  scan.columns = RowColumns{false, born};
  if (born && !scan.csv) {
    return fail("a birth-date column is read from CSV input: give the numbers' column too");
  }
  source = MemorySource{bytes, size, 0};
  scan.input = std::make_unique<InputFile>();
  scan.block = std::make_unique<Block>();
  start_input(scan.input.get(), nullptr, "-");
  scan.input->read = read_memory;
  if (!append_header(&scan.rows, Format::csv, scan.columns)) return fail(kOutOfMemory);
  // A column by name makes the first record the header, as in vekscan.
  const char* by_name = scan.csv && name[0] != '\0' ? name : nullptr;
  const char* born_by_name = born_name[0] != '\0' ? born_name : nullptr;
  const char* missing = nullptr;
  if ((by_name != nullptr || born_by_name != nullptr) &&
      !find_csv_columns(scan.input.get(), by_name, born_by_name, &scan.column, &missing)) {
    return fail(std::string("no column named ") + missing);
  }
  scan.running = true;
  return 1;
}

// Checks up to blocks more blocks; true while there is more to check.
int web_scan_step(int blocks) {
  if (!scan.running) return 0;
  for (int k = 0; k < blocks; ++k) {
    Block& block = *scan.block;
    bool any = scan.csv ? read_csv_block(scan.input.get(), scan.column, &block)
                        : read_line_block(scan.input.get(), &block);
    if (!any) {
      scan.running = false;
      return 0;
    }
    bool whole = true;
    for_each_record(block, [&block, &whole](const Record& record, const unsigned char* text) {
      whole = whole && take_record(record, text, block.bytes);
    });
    if (!whole) return fail(kOutOfMemory);
  }
  return 1;
}

double web_scan_bytes_read() { return scan.input ? static_cast<double>(scan.input->bytes_read) : 0; }
const char* web_scan_problem() { return scan.problem.c_str(); }
const char* web_scan_messages() { return scan.messages.c_str(); }

// The counts, in the order web_names lists them.
double web_scan_count(int k) {
  if (k < 0 || static_cast<std::size_t>(k) >= kCountEntries) return 0;
  CountEntry entries[kCountEntries];
  count_entries(scan.tally, entries);
  return entries[k].value;
}

// The CSV rows, until web_scan_end.
const char* web_scan_rows() { return scan.rows.data; }
int web_scan_rows_size() { return static_cast<int>(scan.rows.size); }

// Row k, from 0, as a JSON object (size bytes, its line feed last), and its
// verdict; kept until the next scan begins.
// A k past the rows is an empty row.
int web_scan_row_count() { return static_cast<int>(scan.index.count); }
static bool is_row(int k) { return k >= 0 && static_cast<std::size_t>(k) < scan.index.count; }
const char* web_scan_row(int k) {
  return is_row(k) ? scan.values.data + (k > 0 ? scan.index.rows[k - 1].end : 0) : "";
}
int web_scan_row_size(int k) {
  return is_row(k) ? static_cast<int>(scan.index.rows[k].end - (k > 0 ? scan.index.rows[k - 1].end : 0))
                   : 0;
}
int web_scan_row_verdict(int k) { return is_row(k) ? scan.index.rows[k].verdict : 0; }

// Frees what the scan read with and its CSV rows, which the caller has
// taken; the rows as values stay.
void web_scan_end() {
  free_rows(&scan.rows);
  scan.block.reset();
  scan.input.reset();
  scan.running = false;
  source = MemorySource{nullptr, 0, 0};
}

}  // extern "C"
