#pragma once

// The FILEs, read a block at a time by whichever worker needs one next.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

#include "records/header_look.h"
#include "records/csv_parts.h"
#include "records/input.h"
#include "options.h"

struct PartTurn;

// A regular FILE of lines whose rest, after the reader's first blocks, is
// read in parts (records/line_parts.h) by the workers at once: the reader
// hands the parts out in turn, and whoever lets go of it last closes it.
struct PartFile {
  std::FILE* stream;
  std::size_t file;           // its index
  const char* name;
  std::uint64_t start;        // where part 0 starts: a line's start
  std::size_t most_records;   // in a block
  std::atomic<int> users;     // the reader, while it hands out parts, and each part taken
  std::atomic<bool> ended;    // a part has reached the end of the FILE, or failed
  std::atomic<bool> failed;   // a read failed: told once
  // The parts' first lines, in turn: part counted_parts's is next_line.
  std::mutex count_lock;
  std::uint64_t counted_parts;
  std::uint64_t next_line;
  bool broken;                // a read failed: the parts from it on have no lines
  // CSV: the records' column and reading, and whether part counted_parts
  // starts inside quotes.
  bool csv;
  CsvColumn column;
  ReadOptions read_options;
  QuoteState next_state;
  // Parts counted or scanned, waiting for their turn (scan.cc): the first
  // part to find its turn takes those after it that are ready too.
  std::map<std::uint64_t, PartTurn*> turns;
};

// A part handed out; file is nullptr for a block read by the reader.
struct PartTaken {
  PartFile* file;
  std::uint64_t part;
  std::size_t row_fields;
};

struct Reader {
  const Options* options;
  const char* const* files;
  std::size_t count;
  std::size_t next_file;  // the one to open when the current one is done
  std::unique_ptr<InputFile> input;
  std::FILE* stream;      // the open FILE, or nullptr
  std::size_t file;       // its index
  bool csv;
  CsvColumn column;
  CsvHeader header;        // the open FILE's, with -c unless --no-header
  // --keep: the first FILE's header, which every FILE's must match; the
  // record's fields each row starts with (row_fields), kNoColumn until
  // known (with --no-header, from the first record).
  bool same_headers;       // refuse a FILE whose header is another
  bool kept_header_read;
  std::size_t kept_header_file;
  CsvHeader kept_header;
  std::size_t row_fields;
  std::size_t rows_piece;  // a block's rows are written in pieces of about this size
  std::uint64_t counted;   // of its bytes, those the progress line has
  std::atomic<std::uint64_t>* bytes_read;  // the progress line's count
  const std::atomic<bool>* stop;           // read no more
  bool* trouble;           // set when a FILE cannot be read or lacks the column
  bool column_error;       // a header lacked the column, or was not the rows': read no more
  bool said_terminal;      // told how to end the input typed on a terminal
  bool reading_ahead;      // check_headers is reading the FILEs' headers
  bool finished;
  bool parts_allowed;      // there are workers to share a FILE's parts
  PartFile* parts;         // the FILE whose parts are being handed out, or nullptr
  std::uint64_t next_part;
  // Lines: the first FILE whose lines look like CSV with a header, for the
  // warning at the end.
  bool looks_csv;
  std::size_t look_file;
  CsvLook look;
  CsvHeader look_names;
};

// Ready to read options' FILEs, or standard input when there are none.
void start_reader(Reader* r, const Options* options, std::size_t rows_piece,
                  std::atomic<std::uint64_t>* bytes_read, const std::atomic<bool>* stop,
                  bool* trouble);

// With -c and headers: opens the first FILE that can be read (with --keep,
// the first that has a header, for r->kept_header) and reads its header,
// before any row is written. False, having said why, when that header
// lacks the column: the run reads no more.
bool read_first_header(Reader* r);

// Then, with -c NAME, --born NAME, or --keep's one header: reads the header
// of each FILE after it that is a regular file, so that one without the
// column, or with another header, is found before anything is written.
// False, having said why, at the first such FILE: the run reads no more.
bool check_headers(Reader* r);

// Reads the next block, or hands out the next part of a FILE read in parts
// (taken->file not nullptr); false when the input is used up, or the run is
// to stop. One caller at a time.
bool read_next_block(Reader* r, Block* block, PartTaken* taken);

// Part k's bytes: the lines that start in [*start, *end) of the FILE.
void part_bounds(const PartFile& file, std::uint64_t k, std::uint64_t* start, std::uint64_t* end);

// Tells of the block's records whose quote was still open at the end.
void say_unclosed_quotes(const char* name, const Block& block);

// A part's hold on its FILE is over.
void let_go(PartFile* file);
