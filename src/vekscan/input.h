#pragma once

// Reading records: each line of a file, or each record of a CSV file with
// one field chosen, a block at a time. Whatever the input, a record costs at
// most kInputKept bytes: the rest of a longer one is read past, not kept.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

// The bytes of a record's text that are kept, checked and shown.
inline constexpr std::size_t kInputKept = 256;

// The bytes of a birth date's field that are kept: more than any date
// written with spaces around it. A longer field is no date.
inline constexpr std::size_t kBornKept = 32;
inline constexpr std::uint8_t kBornTooLong = 0xFF;

// A block holds at most this many records, in at most this many bytes. The
// fuzzer makes them small, so that records cross a block's end all the time.
#ifndef VEKSCAN_BLOCK_RECORDS
#define VEKSCAN_BLOCK_RECORDS 4096
#endif
#ifndef VEKSCAN_BLOCK_BYTES
#define VEKSCAN_BLOCK_BYTES (64 * 1024)
#endif
inline constexpr std::size_t kBlockRecords = VEKSCAN_BLOCK_RECORDS;
inline constexpr std::size_t kBlockBytes = VEKSCAN_BLOCK_BYTES;
static_assert(kBlockBytes > kInputKept + kBornKept, "a block holds the kept start of any line");

struct Record {
  std::uint64_t line;    // where it starts in its file, from 1
  std::uint32_t offset;  // of its text in the block's bytes
  std::uint16_t length;  // of its text: at most kInputKept
  bool cut;              // the text went on past kInputKept bytes
  bool unclosed;         // CSV: its quote was still open at the end of the input
  std::uint32_t born_offset;  // CSV with a birth-date column: its text in the block's bytes
  std::uint8_t born_length;   // 0 when there is none; kBornTooLong
};

// A block is whole lines, which the worker that checks them splits (raw),
// or records already split, with their texts packed in its bytes.
struct Block {
  std::size_t file;  // the index of its FILE
  bool raw;
  std::uint64_t first_line;  // raw: the line its bytes start with
  std::size_t count;         // records, or raw lines
  Record records[kBlockRecords];
  std::size_t used;          // bytes
  unsigned char bytes[kBlockBytes];
};

// The record of one of a raw block's lines, from offset for length bytes
// (without its line feed).
Record line_record(const Block& block, std::uint64_t line, std::size_t offset,
                   std::size_t length);

// Hands each record of the block, in order, to use(record, text).
template <typename Use>
void for_each_record(const Block& block, Use use) {
  if (!block.raw) {
    for (std::size_t k = 0; k < block.count; ++k) {
      use(block.records[k], block.bytes + block.records[k].offset);
    }
    return;
  }
  std::uint64_t line = block.first_line;
  for (std::size_t pos = 0; pos < block.used; ++line) {
    const void* feed = std::memchr(block.bytes + pos, '\n', block.used - pos);
    std::size_t end = feed != nullptr ? static_cast<const unsigned char*>(feed) - block.bytes
                                      : block.used;
    use(line_record(block, line, pos, end - pos), block.bytes + pos);
    pos = end + 1;
  }
}

// How a FILE's bytes are read: up to size of them into buf, returning how
// many came; 0 at the end of the input, or on a read error with *error its
// errno, EINTR when the read was cut short for the run to stop.
using ReadBytes = std::size_t (*)(std::FILE* stream, unsigned char* buf, std::size_t size,
                                  int* error);

// std::fread.
std::size_t read_stream(std::FILE* stream, unsigned char* buf, std::size_t size, int* error);

// One FILE being read. Lines are read straight into the block; a line's
// start that does not fit is carried to the next one.
struct InputFile {
  std::FILE* stream;
  ReadBytes read;       // read_stream unless set after start_input
  const char* name;     // as given: "-" for standard input
  std::uint64_t lines;  // lines begun so far
  bool at_end;          // the end of the file, a read error, or a read cut short
  bool cut_short;       // a read was cut short: the record it was in is dropped
  int read_error;       // errno of a failed read, 0 when none failed
  std::size_t most_records;  // in a block, kBlockRecords unless set after start_input;
                             // no more than kBlockRecords split out
  std::uint64_t bytes_read;
  // Plain lines: the start of a line that did not fit in the last block.
  std::size_t carry_length;
  unsigned char carry[kBlockBytes];
  // CSV: bytes read and not yet parsed.
  std::size_t pos;
  std::size_t length;
  unsigned char buffer[kBlockBytes];
};

void start_input(InputFile* input, std::FILE* stream, const char* name);

// Fills *block with the next whole lines of the file, raw, or with the
// start of one line too long for a block; false when it has none left.
bool read_line_block(InputFile* input, Block* block);

inline constexpr std::size_t kNoColumn = static_cast<std::size_t>(-1);

// The fields chosen from each CSV record, 0-based.
struct CsvColumn {
  std::size_t index;             // the number's
  std::size_t born = kNoColumn;  // the birth date's, if any
};

// Reads the header record and finds in it the field named name (into
// column->index) and, unless born_name is nullptr, the one named born_name
// (into column->born). False, with *missing the name not found, when the
// file has no header or the header lacks one of them.
bool find_csv_columns(InputFile* input, const char* name, const char* born_name,
                      CsvColumn* column, const char** missing);

// The same for the number's field alone.
bool find_csv_column(InputFile* input, const char* name, CsvColumn* column);

// Skips the header record; false when the file has none.
bool skip_csv_header(InputFile* input);

// Fills *block with the chosen fields of the next records; false when the
// file has none left.
bool read_csv_block(InputFile* input, const CsvColumn& column, Block* block);
