#include "scan.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "libvek/answer_keys.h"
#include "platform/file_size.h"
#include "platform/positioned_read.h"
#include "platform/stop_signals.h"
#include "platform/terminal.h"
#include "progress.h"
#include "say.h"
#include "read_files.h"
#include "records/input_hints.h"
#include "records/line_parts.h"

namespace {

// A block's rows are kept until its turn to be written, up to about this
// many bytes: past that they are written in pieces, each once every block
// before it is written, which makes the workers wait on one another. So
// that common rows never need to, a block holds no more records than rows
// of the usual size, with the file name in each, fill.
constexpr std::size_t kRowsPiece = 768 * 1024;
// A piece and the longest row after it, a file name's as long as a path.
constexpr std::size_t kRowsRoom = kRowsPiece + 64 * 1024;

// Where a block's rows go in the output: after those of every block read
// before it (seq), and, in a FILE's part, after the part's blocks before it
// (sub). A block read by the reader is its seq's only one.
struct Turn {
  std::uint64_t seq;
  std::uint64_t sub;
  auto operator<=>(const Turn&) const = default;
};

// One block on its way through: its records, then their rows.
struct Work {
  Turn turn;
  bool last;  // its seq's last block
  Block block;
  RowBuffer rows;
  bool out_of_memory;
  Tally tally;
  std::uint64_t not_utf8;  // of its records, those with bytes that are not UTF-8
  std::size_t row_fields;  // --keep: the record's fields each row has; kNoColumn without
  FieldText kept_texts[kKeptFields];
  KeptFields kept_fields;
  ~Work() { free_rows(&rows); }
};

// fields is how many of a record's fields rows start with (kNoColumn: none),
// column the checked one's index among them; keys, JSON's record's, from the
// header's names.
RowColumns options_columns(const Options& options, std::size_t fields = kNoColumn,
                           std::size_t column = kNoColumn, const RecordKeys* keys = nullptr) {
  return row_columns(options.file_count >= 2, options.born != nullptr, options.mask, fields,
                     column, keys);
}

// Every worker reads, checks and writes: it reads the next block, checks it,
// and then writes every block that is next in order, if no other worker is
// already writing. Only those three steps take turns.
struct Pipeline {
  const vek_data* data;
  const AnswerKeys* answer_keys;  // -q's, for count_block
  const Options* options;
  Output* out;
  ScanResult* result;
  Progress* progress;
  std::atomic<bool> stop{false};  // the rows could not be written: read no more

  std::mutex reading;  // the Reader
  Reader reader;
  // --keep -f jsonl with a header: the record's keys, from its names.
  const RecordKeys* keys = nullptr;
  RecordKeys kept_keys;

  std::mutex lock;  // what follows
  std::condition_variable has_free;
  std::vector<std::unique_ptr<Work>> pool;
  std::vector<Work*> free;
  std::map<Turn, Work*> done;  // checked, waiting for their turn
  std::uint64_t next_seq = 0;  // given to the next block or part read
  Turn next_write{0, 0};
  bool writing = false;                 // a worker is writing
  std::condition_variable turn;         // writing is over
};

// Writes rows unless writing has failed; the first failure is told once.
// Only the worker that is writing calls it.
void write_out(Pipeline* p, const RowBuffer& rows) {
  if (p->result->output_failed || rows.size == 0) return;
  errno = 0;
  if (std::fwrite(rows.data, 1, rows.size, p->out->stream) != rows.size) {
    p->result->output_failed = true;
    p->stop = true;
    say("%s: %s", p->out->name, errno != 0 ? std::strerror(errno) : "write error");
  }
}

// Writes a checked block's rows.
void write_rows(Pipeline* p, Work* work) {
  add_tally(&p->result->tally, work->tally);
  p->result->not_utf8 += work->not_utf8;
  if (!p->result->file_tallies.empty()) {
    add_tally(&p->result->file_tallies[work->block.file], work->tally);
  }
  if (work->out_of_memory && !p->result->output_failed) {
    p->result->output_failed = true;
    p->stop = true;
    say("%s: %s", p->out->name, std::strerror(ENOMEM));
  }
  write_out(p, work->rows);
  p->progress->records = p->result->tally.records;
}

// Writes the rows of a block still being checked, once every block before
// it is written and no other worker is writing.
void write_piece(Pipeline* p, Work* work) {
  {
    std::unique_lock<std::mutex> hold(p->lock);
    p->turn.wait(hold, [&] { return p->next_write == work->turn && !p->writing; });
    p->writing = true;
  }
  write_out(p, work->rows);
  work->rows.size = 0;
  // Blocks after this one wait for it; none can be waiting to write.
  std::lock_guard<std::mutex> hold(p->lock);
  p->writing = false;
}

// The record's fields for --keep's row, in work's room for them. Apart:
// rows without them would pay for it (3% of vekscan -j 1's time).
[[gnu::noinline]] const KeptFields* kept_fields(const Block& block, const Record& record,
                                                Work* work) {
  work->kept_fields = field_texts(block.fields + record.first_field, record.field_count,
                                  block.bytes, work->kept_texts);
  return &work->kept_fields;
}

void check_record(Pipeline* p, const char* file, const Block& block, const Record& record,
                  const unsigned char* text, Work* work) {
  const Options& options = *p->options;
  RecordAnswer judged = answer_record(p->data, record, text, block.bytes);
  count_answer(&work->tally, judged);
  if (work->out_of_memory) return;
  if (!only_keeps(options.only, judged)) return;
  const KeptFields* kept =
      work->row_fields == kNoColumn ? nullptr : kept_fields(block, record, work);
  RowColumns columns = options_columns(options, work->row_fields, block.column, p->keys);
  if (!append_row(&work->rows, options.format, columns, file, record, text, judged, kept)) {
    work->out_of_memory = true;
  } else if (work->rows.size >= kRowsPiece) {
    write_piece(p, work);
  }
}

// Counts the block's records. Flattened: what a plain line's check costs is
// as much in calls and copies of the answer as in the check. A raw block's
// lines in a common spelling are counted by their answers' keys
// (libvek/answer_keys.h), and the tally from those counts once a block.
[[gnu::flatten]] void count_block(const vek_data* data, const AnswerKeys& keys,
                                  const Block& block, Tally* tally) {
  if (!block.raw) {
    for_each_record(block, [&](const Record& record, const unsigned char* text) {
      count_answer(tally, answer_record(data, record, text, block.bytes));
    });
    return;
  }
  std::uint32_t counts[kAnswerKeys] = {};
  for_each_line(block, [&](std::uint64_t line, std::size_t offset, std::size_t length) {
    const unsigned char* text = block.bytes + offset;
    // A CR LF's CR is no part of the text, as line_record has it.
    std::size_t checked = length > 0 && text[length - 1] == '\r' ? length - 1 : length;
    unsigned key;
    if (quick_answer_key(keys, reinterpret_cast<const char*>(text), checked, &key)) {
      ++counts[key];
      return;
    }
    count_answer(tally, answer_record(data, line_record(block, line, offset, length), text,
                                      block.bytes));
  });
  for (unsigned key = 0; key < kAnswerKeys; ++key) {
    if (counts[key] == 0) continue;
    RecordAnswer judged{};
    key_answer(key, &judged.answer, &judged.dating);
    count_answers(tally, judged, counts[key]);
  }
}

// Checks the block's records and writes their rows. Flattened, as
// count_block is.
[[gnu::flatten]] void write_block_rows(Pipeline* p, Work* work) {
  const Block& block = work->block;
  const Options& options = *p->options;
  const char* file = options.file_count >= 2 ? options.files[block.file] : nullptr;
  for_each_record(block, [&](const Record& record, const unsigned char* text) {
    check_record(p, file, block, record, text, work);
  });
}

// Checks the block's records, and writes their rows unless -q.
void check_block(Pipeline* p, Work* work) {
  work->rows.size = 0;
  work->out_of_memory = false;
  work->tally = Tally{};
  const Block& block = work->block;
  work->not_utf8 = not_utf8_records(block);
  if (p->options->quiet) {
    count_block(p->data, *p->answer_keys, block, &work->tally);
  } else {
    write_block_rows(p, work);
  }
}

// Reads the next block into work, or takes the next part of a FILE read in
// parts (taken->file), and numbers it; false when the input is used up, or
// the run is to stop.
bool read_numbered_block(Pipeline* p, Work* work, PartTaken* taken) {
  std::lock_guard<std::mutex> hold(p->reading);
  if (!read_next_block(&p->reader, &work->block, taken)) return false;
  work->row_fields = p->options->keep ? p->reader.row_fields : kNoColumn;
  std::lock_guard<std::mutex> numbering(p->lock);
  work->turn = Turn{p->next_seq++, 0};
  work->last = true;
  return true;
}

// Takes a free Work for a block of seq, or of a block still to be read
// (kAnySeq). The last free one is kept for the blocks written next: a part
// being read needs one after another, and every other may be waiting for it.
// The Works a run reading parts has past two for each worker.
constexpr std::size_t kPartWorks = 32;

constexpr std::uint64_t kAnySeq = static_cast<std::uint64_t>(-1);

Work* take_free(Pipeline* p, std::uint64_t seq) {
  std::unique_lock<std::mutex> hold(p->lock);
  p->has_free.wait(hold, [&] {
    return p->free.size() >= 2 || (!p->free.empty() && seq == p->next_write.seq);
  });
  Work* work = p->free.back();
  p->free.pop_back();
  return work;
}

// Every waiter is woken: which of them may take the Work depends on its seq.
void give_back_locked(Pipeline* p, Work* work) {
  p->free.push_back(work);
  p->has_free.notify_all();
}

// Hands in a checked block, and writes, in order, what is ready, unless
// another worker is already at it.
void hand_in(Pipeline* p, Work* work) {
  std::unique_lock<std::mutex> hold(p->lock);
  p->done[work->turn] = work;
  if (p->writing) return;
  p->writing = true;
  for (;;) {
    auto next = p->done.find(p->next_write);
    if (next == p->done.end()) break;
    Work* ready = next->second;
    p->done.erase(next);
    hold.unlock();
    write_rows(p, ready);
    hold.lock();
    p->next_write = ready->last ? Turn{p->next_write.seq + 1, 0}
                                : Turn{p->next_write.seq, p->next_write.sub + 1};
    give_back_locked(p, ready);
  }
  p->writing = false;
  p->turn.notify_all();
}

// A part's room to read in: its bytes, and a reader for CSV's records.
struct PartRoom {
  std::unique_ptr<unsigned char[]> bytes;  // kPartRoom
  std::unique_ptr<InputFile> input;
};

// Hands in the blocks read by next(block), from work on, in turn, the last
// one marked: an empty one when next has none left.
template <typename Next>
void hand_in_part(Pipeline* p, Work* work, const PartTaken& taken, Next next) {
  // A part taken is read to its end, even when the run is to stop: its
  // rows, and those of the parts before it, are the rows of the lines read
  // up to then, with none left out.
  const std::uint64_t seq = work->turn.seq;
  for (std::uint64_t sub = 0;; ++sub) {
    Block* block = &work->block;
    bool more = true;
    bool any = next(block, &more);
    if (!any) {
      // The part's turn passes on with no rows.
      block->raw = true;
      block->count = 0;
      block->used = 0;
      block->column = kNoColumn;
      block->field_used = 0;
      block->not_utf8 = 0;
      block->first_line = 0;
    }
    block->file = taken.file->file;
    work->row_fields = taken.row_fields;
    work->turn = Turn{seq, sub};
    work->last = !any || !more;
    bool last = work->last;
    check_block(p, work);
    hand_in(p, work);
    if (last) break;
    work = take_free(p, seq);
  }
}

// Says a part's read error, once for its FILE.
void say_part_error(Pipeline* p, PartFile* file, int error) {
  if (error == 0 || file->failed.exchange(true)) return;
  say("%s: %s", file->name, std::strerror(error));
  std::lock_guard<std::mutex> hold(p->reading);
  p->result->trouble = true;
}

// A CSV part's bytes for its reader, from at on: those read already, in
// held[0, held_size), then the FILE's past them (a record that starts in
// the part can end far past it).
struct PartBytes {
  std::FILE* stream;
  std::uint64_t at;
  const unsigned char* held;
  std::size_t held_size;
  std::uint64_t held_from;  // the FILE's offset of held[0]
};

std::size_t read_part_bytes(void* context, unsigned char* buf, std::size_t size, int* error) {
  auto* bytes = static_cast<PartBytes*>(context);
  std::uint64_t held_end = bytes->held_from + bytes->held_size;
  std::size_t got;
  if (bytes->at < held_end) {
    got = static_cast<std::size_t>(std::min<std::uint64_t>(size, held_end - bytes->at));
    std::memcpy(buf, bytes->held + (bytes->at - bytes->held_from), got);
  } else {
    got = read_at(bytes->stream, bytes->at, buf, size, error);
  }
  bytes->at += got;
  return got;
}

}  // namespace

// A part waiting for its turn: what it found in its bytes (its line
// count; a CSV part's scan, its bytes kept as they are until then), and,
// in its turn, its first line and, in CSV, its starting state.
struct PartTurn {
  std::uint64_t lines;  // lines: its count
  CsvPartScan scan;     // CSV
  const unsigned char* bytes;
  std::size_t size;
  std::size_t start;
  std::size_t end;
  bool numbered;
  std::uint64_t first_line;
  QuoteState state;
  bool broken;  // in: this part's read failed; out: this one's or one's before it
  std::condition_variable turned;  // numbered, by the worker of a part before it
};

namespace {

// The line count of a CSV part that starts in state.
std::uint64_t csv_part_lines(const PartFile& file, const PartTurn& turn, QuoteState state) {
  std::uint64_t lines = turn.scan.line_feeds;
  if (turn.scan.lone_cr) {
    std::size_t ignored;
    walk_csv(turn.bytes, turn.size, turn.start, turn.end, state, file.read_options.delimiter,
             false, &lines, &ignored);
  }
  return lines;
}

// Numbers the next part, turn, from the one before it.
void number_turn(PartFile* file, PartTurn* turn) {
  turn->first_line = file->next_line;
  turn->state = file->next_state;
  if (file->csv) {
    file->next_line += csv_part_lines(*file, *turn, turn->state);
    file->next_state = turn->state == QuoteState::unquoted ? turn->scan.after_unquoted
                       : turn->state == QuoteState::quoted
                           ? turn->scan.after_quoted
                           : scan_quotes(turn->bytes, turn->size, turn->start, turn->end,
                                         turn->state, file->read_options.delimiter);
  } else {
    file->next_line += turn->lines;
  }
  file->broken = file->broken || turn->broken;
  turn->broken = file->broken;
  turn->numbered = true;
  ++file->counted_parts;
}

// Part k's first line (and, in CSV, starting state) in turn, once every
// part before it has passed on its end's. A part does not wait for the
// ones before it to be numbered, only to have counted their lines or
// scanned their bytes: whichever finds the next part's turn numbers every
// part ready after it as well, so that the parts never wait on one
// another's waking in a chain. The wait is short: a part counts or scans
// as soon as it has read its bytes.
void number_part(PartFile* file, std::uint64_t k, PartTurn* turn) {
  std::unique_lock<std::mutex> hold(file->count_lock);
  file->turns[k] = turn;
  for (auto next = file->turns.begin();
       next != file->turns.end() && next->first == file->counted_parts;
       next = file->turns.erase(next)) {
    number_turn(file, next->second);
    // Each waiting worker is woken alone: with hundreds of them, waking
    // them all for each part would keep them busy waking.
    if (next->second != turn) next->second->turned.notify_one();
  }
  turn->turned.wait(hold, [&] { return turn->numbered; });
}

// A part's bytes as read: from the byte before it, which tells whether a
// line starts on its first, to a block past its end, for the record that
// starts in it last.
struct PartRead {
  std::uint64_t start;
  std::uint64_t end;
  std::uint64_t from;
  std::size_t got;
  bool file_ended;  // the read came short: the FILE ends before the block past the part
  int error;
};

// Reads part k of file into bytes (kPartRoom of them).
PartRead read_part(PartFile* file, std::uint64_t k, unsigned char* bytes) {
  PartRead read{};
  part_bounds(*file, k, &read.start, &read.end);
  read.from = k == 0 ? read.start : read.start - 1;
  std::size_t want = static_cast<std::size_t>(read.end - read.from) + kBlockBytes + 1;
  read.got = read_at(file->stream, read.from, bytes, want, &read.error);
  read.file_ended = read.got < want;
  if (read.error != 0 || (read.file_ended && read.from + read.got <= read.end)) file->ended = true;
  return read;
}

// Reads the CSV part taken, and checks its records a block at a time, as
// work_on_part does lines: the records that start in the part, read by the
// CSV reader from the first of them on.
void work_on_csv_part(Pipeline* p, Work* work, const PartTaken& taken, PartRoom* room) {
  PartFile* file = taken.file;
  unsigned char* bytes = room->bytes.get();
  const PartRead read = read_part(file, taken.part, bytes);
  const std::uint64_t start = read.start;
  const std::uint64_t end = read.end;
  const std::uint64_t from = read.from;
  const std::size_t got = read.got;
  const int error = read.error;
  const char delimiter = file->read_options.delimiter;
  std::size_t at = static_cast<std::size_t>(start - from);
  std::size_t to = static_cast<std::size_t>(std::min<std::uint64_t>(end - from, got));
  PartTurn turn{0, CsvPartScan{QuoteState::unquoted, QuoteState::unquoted, false, 0},
                bytes, got, at, to, false, 0, QuoteState::unquoted, error != 0, {}};
  if (at < to) turn.scan = scan_csv_part(bytes, got, at, to, taken.part > 0, delimiter);
  number_part(file, taken.part, &turn);
  const bool broken = turn.broken;
  const QuoteState state = turn.state;
  std::uint64_t line = turn.first_line;
  say_part_error(p, file, error);
  if (from + got > start) *p->reader.bytes_read += std::min(from + got, end) - start;
  // The first record that starts in the part, and its line.
  std::size_t first = at;
  if (taken.part > 0 && at < to) {
    std::uint64_t before;
    walk_csv(bytes, got, at, to, state, delimiter, true, &before, &first);
    line += before;
  }
  InputFile* input = room->input.get();
  PartBytes source{file->stream, from + first, bytes, got, from};
  bool any_records = !broken && at < to && first < to;
  if (any_records) {
    start_input(input, ByteSource{read_part_bytes, &source}, file->read_options, file->name);
    input->decoding = Decoding::bytes;
    input->header_read = true;
    input->lines = line - 1;
    input->options.stop_at = end - (from + first);
  }
  hand_in_part(p, work, taken, [&](Block* block, bool* more) {
    if (!any_records || !read_csv_block(input, file->column, block)) return false;
    say_unclosed_quotes(file->name, *block);
    *more = true;
    return true;
  });
  if (any_records) say_part_error(p, file, input->read_error);
  let_go(file);
}

// Reads the part taken into bytes (kPartRoom of them), and checks its lines
// a block at a time, starting with work; each block is handed in in turn,
// the last one marked.
void work_on_part(Pipeline* p, Work* work, const PartTaken& taken, PartRoom* room) {
  PartFile* file = taken.file;
  if (file->csv) {
    work_on_csv_part(p, work, taken, room);
    return;
  }
  unsigned char* bytes = room->bytes.get();
  const PartRead read = read_part(file, taken.part, bytes);
  LinePart part;
  find_part_lines(bytes, read.got, read.file_ended, static_cast<std::size_t>(read.start - read.from),
                  static_cast<std::size_t>(read.end - read.from), taken.part == 0, &part);
  PartTurn turn{part.lines, CsvPartScan{}, bytes, read.got, 0, 0, false, 0,
                QuoteState::unquoted, read.error != 0, {}};
  number_part(file, taken.part, &turn);
  const bool broken = turn.broken;
  std::uint64_t line = turn.first_line;
  say_part_error(p, file, read.error);
  if (read.from + read.got > read.start) {
    *p->reader.bytes_read += std::min(read.from + read.got, read.end) - read.start;
  }
  hand_in_part(p, work, taken, [&](Block* block, bool* more) {
    if (broken || !next_part_block(&part, line, file->most_records, block)) return false;
    line += block->count;
    *more = part.lines > 0;
    return true;
  });
  let_go(file);
}

void work_on_blocks(Pipeline* p) {
  PartRoom room;
  for (;;) {
    Work* work = take_free(p, kAnySeq);
    PartTaken taken;
    if (!read_numbered_block(p, work, &taken)) {
      std::lock_guard<std::mutex> hold(p->lock);
      give_back_locked(p, work);
      return;
    }
    if (taken.file != nullptr) {
      if (room.bytes == nullptr) {
        room.bytes = std::make_unique_for_overwrite<unsigned char[]>(kPartRoom);
      }
      if (taken.file->csv && room.input == nullptr) {
        room.input = std::make_unique_for_overwrite<InputFile>();
      }
      work_on_part(p, work, taken, &room);
      continue;
    }
    check_block(p, work);
    hand_in(p, work);
  }
}

// The input's size when every FILE is a regular file; 0 otherwise.
std::uint64_t input_size(const Options& options) {
  if (options.file_count == 0) return 0;
  std::uint64_t total = 0;
  for (std::size_t k = 0; k < options.file_count; ++k) {
    std::uint64_t size;
    if (std::strcmp(options.files[k], "-") == 0 || !regular_file_size(options.files[k], &size)) {
      return 0;
    }
    total += size;
  }
  return total;
}

// The header line, out at once: when it cannot be written, nothing is
// read, which might never end. False, having said why, when it cannot.
bool write_header(const Options& options, const Reader& reader, Output* out) {
  RowBuffer header{nullptr, 0, 0};
  FieldText names[kKeptFields];
  const CsvHeader& h = reader.kept_header;
  KeptFields kept = field_texts(h.fields, reader.kept_header_read ? h.count : 0, h.bytes, names);
  bool written = true;
  // JSON lines have no header.
  RowColumns columns = options_columns(options, options.keep ? reader.row_fields : kNoColumn);
  if (append_header(&header, options.format, columns, &kept) &&
      header.size > 0) {
    errno = 0;
    if (std::fwrite(header.data, 1, header.size, out->stream) != header.size ||
        std::fflush(out->stream) != 0) {
      written = false;
      say("%s: %s", out->name, errno != 0 ? std::strerror(errno) : "write error");
    }
  }
  free_rows(&header);
  return written;
}

// Starts *thread running run(arg); false, with *reason, when the system
// has no thread to give, which std::thread says only by throwing.
template <typename Arg>
bool start_thread(std::thread* thread, void (*run)(Arg*), Arg* arg, std::error_code* reason) {
  try {
    *thread = std::thread(run, arg);
    return true;
  } catch (const std::system_error& error) {
    *reason = error.code();
    return false;
  }
}

// The warnings on how the input was read, once the run is over: lines that
// look like CSV, bytes that are not UTF-8 read as UTF-8.
void say_input_hints(const Reader& reader, const ScanResult& result) {
  char hint[1024];
  if (reader.looks_csv) {
    csv_hint(reader.look, reader.look_names, HintFor::vekscan, hint, sizeof hint);
    say("%s: %s", reader.files[reader.look_file], hint);
  }
  if (result.not_utf8 > 0) {
    not_utf8_hint(result.not_utf8, HintFor::vekscan, hint, sizeof hint);
    say("%s", hint);
  }
}

}  // namespace

ScanResult scan_files(const vek_data* data, const Options& options, Output* out) {
  ScanResult result{};
  if (options.stats && options.file_count >= 2) result.file_tallies.resize(options.file_count);
  Progress progress;
  progress.enabled = is_terminal(stderr);
  progress.start = Clock::now();
  progress.total_bytes = input_size(options);
  std::thread shower;
  std::error_code reason;
  if (progress.enabled) start_thread(&shower, show_progress, &progress, &reason);

  if (out->stream == stdout) use_binary_mode(stdout);
  unsigned jobs = options.jobs != 0 ? options.jobs : std::thread::hardware_concurrency();
  if (jobs == 0) jobs = 1;
  Pipeline p;
  p.data = data;
  // -q's keys, which a run with rows does without.
  std::unique_ptr<AnswerKeys> answer_keys;
  if (options.quiet) {
    answer_keys = std::make_unique_for_overwrite<AnswerKeys>();
    fill_answer_keys(data, answer_keys.get());
  }
  p.answer_keys = answer_keys.get();
  p.options = &options;
  p.out = out;
  p.result = &result;
  p.progress = &progress;
  start_reader(&p.reader, &options, kRowsPiece, &progress.bytes_read, &p.stop, &result.trouble);
  p.reader.parts_allowed = jobs >= 2;
  // A column error writes nothing, not even the header: the header line is
  // written once the first FILE's header is read and matched, and those of
  // the FILEs after it that can be read twice; --keep's names that FILE's
  // fields.
  if (!read_first_header(&p.reader) || !check_headers(&p.reader)) {
    p.stop = true;
  } else if (!options.quiet && options.header) {
    if (options.keep && !p.reader.kept_header_read) p.reader.row_fields = 0;
    if (options.keep && options.format == Format::jsonl && p.reader.kept_header_read) {
      FieldText names[kKeptFields];
      const CsvHeader& h = p.reader.kept_header;
      record_keys(field_texts(h.fields, h.count, h.bytes, names), &p.kept_keys);
      p.keys = &p.kept_keys;
    }
    result.output_failed = !write_header(options, p.reader, out);
    p.stop = result.output_failed;
  }
  // Two blocks for each worker keep them busy while one of them writes, and
  // with lines read in parts, a part's next blocks, up to kPartWorks more in
  // all: past that, or with more workers than processors, more of them
  // would only hold more rows waiting for their turn. Memory stays a few
  // blocks whatever the input. Only what a block uses of its bytes, records
  // and rows takes memory.
  std::size_t blocks = 2 * static_cast<std::size_t>(jobs);
  if (p.reader.parts_allowed && jobs <= std::thread::hardware_concurrency()) {
    blocks += std::min<std::size_t>((kPartBytes / kBlockBytes) * jobs, kPartWorks);
  }
  for (std::size_t k = 0; k < blocks; ++k) {
    p.pool.push_back(std::make_unique_for_overwrite<Work>());
    Work* work = p.pool.back().get();
    char* room = options.quiet ? nullptr : static_cast<char*>(std::malloc(kRowsRoom));
    work->rows = RowBuffer{room, 0, room != nullptr ? kRowsRoom : 0};
    p.free.push_back(work);
  }
  // This thread is the first worker. When the system gives fewer threads
  // than that, the run goes on with those it has.
  std::vector<std::thread> workers(jobs - 1);
  unsigned started = 1;
  while (started < jobs && start_thread(&workers[started - 1], work_on_blocks, &p, &reason)) {
    ++started;
  }
  if (started < jobs) {
    say("could start only %u of %u threads: %s", started, jobs, reason.message().c_str());
  }
  work_on_blocks(&p);
  for (std::thread& worker : workers) {
    if (worker.joinable()) worker.join();
  }
  finish_progress(&progress, &shower);

  if (!result.output_failed && !flush_output(out)) result.output_failed = true;
  clear_progress();
  if (stop_signal() == 0) say_input_hints(p.reader, result);
  result.seconds = std::chrono::duration<double>(Clock::now() - progress.start).count();
  return result;
}
