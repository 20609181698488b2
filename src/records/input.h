#pragma once

// Reading records: each line of a file, or each record of a CSV file with
// one field chosen, a block at a time. Whatever the input, a record costs at
// most kTextBytesChecked bytes, and with --keep kKeptBytes more: the rest of a
// longer one is read past, not kept. A line ends at LF, CR LF or a CR alone.
// A byte order mark at the start of a file is no part of its text; Latin-1,
// cp1252 and UTF-16 text is kept as UTF-8, UTF-16 decoded as it is read.
// The line reader is line_reader.cc, the CSV reader csv_reader.cc; both read
// their bytes through text_source.h.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "format.h"
#include "header_look.h"

inline constexpr std::size_t kNoColumn = static_cast<std::size_t>(-1);

// The bytes of a record's text that are checked and shown.
inline constexpr std::size_t kTextBytesChecked = 256;

// The bytes of a birth date's field that are looked at: more than any date
// written with spaces around it. A longer field is no date.
inline constexpr std::size_t kBornBytesChecked = 32;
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
static_assert(kBlockBytes > kTextBytesChecked + kBornBytesChecked,
              "a block holds the checked start of any line");

// --keep: a CSV record keeps its first kKeptFields fields, each up to
// kTextBytesChecked bytes, and kKeptBytes of them all told; a field past that is
// kept cut short, or empty, and one past kKeptFields not at all. A block
// has room for the worst record: the fuzz build's small blocks keep less.
inline constexpr std::size_t kKeptFields = 64;
inline constexpr std::size_t kKeptBytes =
    std::min<std::size_t>(2048, kBlockBytes - kTextBytesChecked - kBornBytesChecked);
inline constexpr std::size_t kBlockFields = std::max<std::size_t>(16384, kKeptFields);

// One kept field: its text in the block's bytes, unquoted, as UTF-8 when
// the input's encoding is another.
struct Field {
  std::uint32_t offset;
  std::uint16_t length;
  bool cut;  // its text went on past what is kept
};

struct Record {
  std::uint64_t line;    // where it starts in its file, from 1
  std::uint32_t offset;  // of its text in the block's bytes
  std::uint16_t length;  // of its text: at most kTextBytesChecked
  bool cut;              // the text went on past kTextBytesChecked bytes
  bool unclosed;         // CSV: its quote was still open at the end of the input
  std::uint32_t born_offset;  // CSV with a birth-date column: its text in the block's bytes
  std::uint8_t born_length;   // 0 when there is none; kBornTooLong
  // --keep: its fields are block.fields[first_field, first_field + field_count).
  // No member has a default: a block's records are never written before use.
  std::uint32_t first_field;
  std::uint16_t field_count;
  bool more_fields;  // it had more than kKeptFields: those are not kept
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
  // --keep: the records' fields, kept as they stand (the checked one too:
  // masking is the writer's). column is the checked one's index among a
  // record's fields, which may be past its field_count; kNoColumn for lines.
  std::size_t column;
  std::size_t field_used;
  Field fields[kBlockFields];
  // Split records read as UTF-8: how many had a byte that is not UTF-8
  // (counted by the reader; a raw block's lines, by not_utf8_records).
  std::size_t not_utf8;
};

// How many of the block's records had a byte that is not UTF-8 (which rows
// show as U+FFFD). Raw lines are looked at here, by the worker that checks
// them: a word at a time, and only around bytes of 0x80 and above.
std::size_t not_utf8_records(const Block& block);

// The record of one of a raw block's lines, from offset for length bytes
// (without its line feed).
Record line_record(const Block& block, std::uint64_t line, std::size_t offset,
                   std::size_t length);

// The first line feed in bytes[from, size), or size. Eight bytes at a time:
// most lines are short, and a call to memchr costs as much as the search.
inline std::size_t line_feed_at(const unsigned char* bytes, std::size_t from, std::size_t size) {
  std::size_t k = from;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    for (; k + 8 <= size; k += 8) {
      std::uint64_t word;
      std::memcpy(&word, bytes + k, 8);
      std::uint64_t x = word ^ (kOnes * '\n');
      // The top bit of each byte that is zero after the XOR, and perhaps of
      // bytes after one: the lowest is the first line feed.
      std::uint64_t feeds = (x - kOnes) & ~x & (kOnes << 7);
      if (feeds != 0) return k + static_cast<std::size_t>(std::countr_zero(feeds) / 8);
    }
  }
  for (; k < size; ++k) {
    if (bytes[k] == '\n') return k;
  }
  return size;
}

// Hands each of a raw block's lines, in order, to use(line, offset, length):
// its number, and where its bytes are in the block's, without its line feed.
template <typename Use>
void for_each_line(const Block& block, Use use) {
  std::uint64_t line = block.first_line;
  for (std::size_t pos = 0; pos < block.used; ++line) {
    std::size_t end = line_feed_at(block.bytes, pos, block.used);
    use(line, pos, end - pos);
    pos = end + 1;
  }
}

// Hands each record of the block, in order, to use(record, text).
template <typename Use>
void for_each_record(const Block& block, Use use) {
  if (!block.raw) {
    for (std::size_t k = 0; k < block.count; ++k) {
      use(block.records[k], block.bytes + block.records[k].offset);
    }
    return;
  }
  for_each_line(block, [&](std::uint64_t line, std::size_t offset, std::size_t length) {
    use(line_record(block, line, offset, length), block.bytes + offset);
  });
}

// How a file's bytes are read: up to size of them into buf, from the
// source's context, returning how many came; 0 at the end of the input, or
// on a read error with *error its errno, EINTR when the read was cut short
// for the run to stop.
using ReadBytes = std::size_t (*)(void* context, unsigned char* buf, std::size_t size,
                                  int* error);
struct ByteSource {
  ReadBytes read;
  void* context;
};

// std::fread, from the std::FILE* that context is.
std::size_t read_stream(void* context, unsigned char* buf, std::size_t size, int* error);

// How a file's bytes are read and split.
struct ReadOptions {
  char delimiter = ',';               // CSV: any byte but a quote, CR or LF
  Encoding encoding = Encoding::utf8;
  bool keep = false;                  // CSV records keep their fields (--keep)
  bool header = true;                 // CSV: the first record is a header, never checked
  std::size_t most_records = kBlockRecords;  // in a block; no more than kBlockRecords
                                             // are split out
  // CSV: records that start this many bytes or more into the text are left
  // unread (a part's end).
  std::uint64_t stop_at = ~std::uint64_t{0};
};

// UTF-16 is decoded into UTF-8 this many bytes read at a time.
inline constexpr std::size_t kUtf16Chunk = 4096;

// How a file's bytes become the text that is split: as they are, or decoded
// from UTF-16.
enum class Decoding { undecided, bytes, utf16le, utf16be };

// One file being read. Lines are read straight into the block; a line's
// start that does not fit is carried to the next one. In Latin-1 and
// cp1252, lines are split as CSV records of one field are.
struct InputFile {
  ByteSource source;
  ReadOptions options;
  bool header_read;     // CSV: the header has been read
  const char* name;     // as given: "-" for standard input
  std::uint64_t lines;  // lines begun so far
  bool at_end;          // the end of the file, a read error, or a read cut short,
                        // and every byte read handed on
  bool source_ended;    // the source's reads are over, for one of those reasons
  bool cut_short;       // a read was cut short: the record it was in is dropped
  int read_error;       // errno of a failed read, 0 when none failed
  bool lf_ends_cr;      // lines: the last byte read was a CR that ended a line, so
                        // a line feed next is part of that line end
  Decoding decoding;    // from the encoding, and UTF-8's from a UTF-16 mark;
                        // undecided until the file's start is read
  // Bytes read and not yet handed on: at the start, those looked at for a
  // byte order mark; in UTF-16, those not yet decoded (the start of a
  // character), and decoded ones that did not fit where they were asked for.
  std::size_t raw_length;
  unsigned char raw[kUtf16Chunk];
  std::size_t decoded_pos;
  std::size_t decoded_length;
  unsigned char decoded[kUtf16Chunk / 2 * 3 + 8];
  std::uint64_t bytes_read;
  // Plain lines: the start of a line that did not fit in the last block.
  std::size_t carry_length;
  unsigned char carry[kBlockBytes];
  // Lines: whether they look like a CSV file with a header (header_look.h).
  HeaderLook look;
  // CSV: bytes read and not yet parsed.
  std::size_t pos;
  std::size_t length;
  unsigned char buffer[kBlockBytes];
  // CSV read as UTF-8: where the buffer starts in the text, where the next
  // byte that is not UTF-8 is (or ~0), and the start of a character the
  // buffer's end cut short.
  std::uint64_t buffer_at;
  std::uint64_t next_bad;
  std::size_t bad_tail;
  unsigned char tail_bytes[4];
};

// Ready to read the file called name (for messages) from source, as options say.
void start_input(InputFile* input, ByteSource source, const ReadOptions& options,
                 const char* name);

// Fills *block with the next whole lines of the file, raw, or with the
// start of one line too long for a block; false when it has none left.
bool read_line_block(InputFile* input, Block* block);


// The fields chosen from each CSV record, 0-based.
struct CsvColumn {
  std::size_t index;             // the number's
  std::size_t born = kNoColumn;  // the birth date's, if any
};

// A CSV file's header record, kept as a record's fields are with --keep.
struct CsvHeader {
  bool any;          // the file had a header record
  std::size_t count;
  bool more_fields;  // it had more than kKeptFields
  Field fields[kKeptFields];
  unsigned char bytes[kKeptBytes];
};

// Reads the header record into *header and finds in it the field named name
// (into column->index) and, unless born_name is nullptr, the one named
// born_name (into column->born); a nullptr name is not looked for. A name
// matches a field exactly, else, failing that, ignoring ASCII case and the
// spaces and tabs around both: the first field that matches either way.
// False, with *missing the name not found, when the file has no header or
// the header lacks one of them.
bool read_csv_header(InputFile* input, const char* name, const char* born_name,
                     CsvColumn* column, CsvHeader* header, const char** missing);

// Skips the header record; false when the file has none.
bool skip_csv_header(InputFile* input);

// Fills *block with the chosen fields of the next records, and with
// options.keep all their fields, after the header when it is still to read;
// false when the file has none left.
bool read_csv_block(InputFile* input, const CsvColumn& column, Block* block);
