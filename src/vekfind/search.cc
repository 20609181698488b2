#include "search.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "find_rows.h"
#include "platform/file_size.h"
#include "platform/stop_signals.h"
#include "records/header_look.h"
#include "records/input.h"
#include "records/text_source.h"
#include "say.h"

namespace {

// The text is read this much at a time; a buffer keeps, besides, the bytes
// before the place it goes on from (context for words, and the start of
// the line, for a CSV column), at most kKeepLine of them.
constexpr std::size_t kChunk = 1 << 20;
constexpr std::size_t kKeepLine = 16 * 1024;
constexpr std::size_t kBuffer = kChunk + kKeepLine + VEK_FIND_CONTEXT;
// A file is binary when a NUL is among its first bytes.
constexpr std::size_t kBinaryLook = 32 * 1024;
constexpr std::size_t kFindsAtOnce = 256;

// A CSV file's header, when its first lines look like one: each column's
// score and words, by the rule table.
struct Columns {
  bool csv;
  char delimiter;
  std::size_t count;
  int score[kKeptFields];
  unsigned long words[kKeptFields];
};

// The text as it is read: bytes as they are, or UTF-16 decoded.
struct Reading {
  std::FILE* in;
  bool utf16;
  std::unique_ptr<InputFile> input;  // UTF-16 only
  unsigned char start[2];            // the first bytes, read to look for a mark
  std::size_t start_length;
  std::size_t start_used;
  int error;
  bool stopped;
};

std::size_t read_source(void* context, unsigned char* buf, std::size_t size, int* error) {
  auto* r = static_cast<Reading*>(context);
  if (r->start_used < r->start_length) {
    std::size_t n = std::min(size, r->start_length - r->start_used);
    std::memcpy(buf, r->start + r->start_used, n);
    r->start_used += n;
    return n;
  }
  return read_input(r->in, buf, size, error);
}

// The file's next text into buf; 0 at its end, a read error or a stop.
std::size_t read_more(Reading* r, unsigned char* buf, std::size_t size) {
  if (r->utf16) {
    std::size_t got = read_text(r->input.get(), buf, size);
    if (got == 0) {
      r->stopped = r->input->cut_short;
      r->error = r->input->read_error;
    }
    return got;
  }
  int error = 0;
  std::size_t got = read_source(r, buf, size, &error);
  if (got == 0) {
    r->stopped = error == EINTR;
    r->error = error == EINTR ? 0 : error;
  }
  return got;
}

// Looks at the first two bytes for UTF-16's mark, as vekscan does.
void start_reading(Reading* r, std::FILE* in, const Options& options, const char* name) {
  r->in = in;
  r->start_length = 0;
  r->start_used = 0;
  r->error = 0;
  r->stopped = false;
  Encoding e = options.encoding;
  bool look = e == Encoding::utf8 || e == Encoding::utf16;
  while (look && r->start_length < 2) {
    int error = 0;
    std::size_t got = read_input(in, r->start + r->start_length, 2 - r->start_length, &error);
    if (got == 0) break;
    r->start_length += got;
  }
  bool mark = r->start_length == 2 && ((r->start[0] == 0xFF && r->start[1] == 0xFE) ||
                                       (r->start[0] == 0xFE && r->start[1] == 0xFF));
  r->utf16 = e == Encoding::utf16 || e == Encoding::utf16le || e == Encoding::utf16be || mark;
  if (!r->utf16) return;
  r->input = std::make_unique<InputFile>();
  ReadOptions read_options;
  read_options.encoding = e;
  start_input(r->input.get(), ByteSource{read_source, r}, read_options, name);
}

// Lines up to a place: LF, CR LF and a CR alone end one.
struct Lines {
  std::uint64_t line;      // of the byte at counted
  std::size_t counted;     // in the buffer
  std::size_t line_start;  // in the buffer, or kNowhere when it was shifted out
};
constexpr std::size_t kNowhere = static_cast<std::size_t>(-1);

void count_lines(Lines* lines, const unsigned char* buf, std::size_t to, std::size_t length) {
  std::size_t from = lines->counted;
  if (to <= from) return;
  if (std::memchr(buf + from, '\r', to - from) == nullptr) {
    // The usual case, LF alone, at the speed of memchr.
    const unsigned char* at = buf + from;
    const unsigned char* end = buf + to;
    while (const void* feed = std::memchr(at, '\n', static_cast<std::size_t>(end - at))) {
      ++lines->line;
      at = static_cast<const unsigned char*>(feed) + 1;
      lines->line_start = static_cast<std::size_t>(at - buf);
    }
  } else {
    for (std::size_t k = from; k < to; ++k) {
      bool ends = buf[k] == '\n' || (buf[k] == '\r' && (k + 1 >= length || buf[k + 1] != '\n'));
      if (ends) {
        ++lines->line;
        lines->line_start = k + 1;
      }
    }
  }
  lines->counted = to;
}

// The column the byte at offset is in, counting delimiters outside quotes
// from the start of its line; kNowhere when that start is gone.
std::size_t column_of(const Columns& columns, const Lines& lines, const unsigned char* buf,
                      std::size_t offset) {
  if (lines.line_start == kNowhere || lines.line_start > offset) return kNowhere;
  std::size_t column = 0;
  bool quoted = false;
  for (std::size_t k = lines.line_start; k < offset; ++k) {
    if (buf[k] == '"') quoted = !quoted;
    if (!quoted && buf[k] == static_cast<unsigned char>(columns.delimiter)) ++column;
  }
  return column;
}

void look_for_header(Columns* columns, const unsigned char* buf, std::size_t length,
                     bool at_end, Encoding encoding) {
  columns->csv = false;
  auto look = std::make_unique<HeaderLook>();
  start_look(look.get());
  look_at_text(look.get(), buf, std::min(length, kLookBytes), encoding);
  if (at_end || length >= kLookBytes) end_look(look.get());
  CsvLook found;
  auto names = std::make_unique<CsvHeader>();
  if (!csv_look(*look, &found, names.get())) return;
  columns->csv = true;
  columns->delimiter = found.delimiter;
  columns->count = names->count;
  for (std::size_t k = 0; k < names->count; ++k) {
    const Field& f = names->fields[k];
    columns->words[k] = 0;
    columns->score[k] = vek_find_score(reinterpret_cast<const char*>(names->bytes + f.offset),
                                       f.length, &columns->words[k]);
  }
}

bool keeps(const Options& o, const vek_found& f, const vek_answer& a, const vek_dating& d) {
  // By default, libvek's own choice, the one every binding makes.
  if (o.only == kOnlyPossible && !o.any_score && o.least_score == VEK_FIND_THRESHOLD)
    return vek_find_taken(&f, &a, &d) != 0;
  if (!o.any_score && f.score < o.least_score) return false;
  if ((o.only & kOnlyEvery) != 0) return true;
  if ((o.only & kOnlyPossible) != 0 && vek_possible(&a, &d)) return true;
  return (o.only >> a.verdict & 1u) != 0 || (o.only >> (kOnlyToday + d.today) & 1u) != 0;
}

bool write_all(std::FILE* out, const void* bytes, std::size_t length) {
  return length == 0 || std::fwrite(bytes, 1, length, out) == length;
}

}  // namespace

namespace {

// A part's rows wait here, as finds, until the parts before it have written
// theirs: then the lines before it are known. When it is full, the part
// waits for its turn.
struct Held {
  vek_found found;
  vek_answer answer;
  vek_dating dating;
  std::uint64_t line;  // from 1 at the part's start
  std::uint64_t offset;
};
constexpr std::size_t kHeldRows = 16384;  // 2 MiB, about its read buffer

// The parts' order of writing rows.
struct Turns {
  std::mutex mutex;
  std::condition_variable next;
  unsigned turn;               // the part that may write
  std::uint64_t lines_before;  // line ends before that part's start
  bool failed;                 // a part before it failed or stopped
};

// A part that writes rows: the candidates that start in [start, end), its
// start a line's.
struct RowPart {
  unsigned index;
  std::uint64_t start;
  std::uint64_t end;
  Turns* turns;
  Held* held;
  std::size_t held_count;
  bool my_turn;
  bool failed;  // a part before it failed: it writes nothing
  std::uint64_t lines_before;
};

void wait_turn(RowPart* part) {
  if (part->my_turn) return;
  std::unique_lock<std::mutex> lock(part->turns->mutex);
  part->turns->next.wait(lock, [part] { return part->turns->turn == part->index; });
  part->lines_before = part->turns->lines_before;
  part->failed = part->turns->failed;
  part->my_turn = true;
}

void pass_turn(RowPart* part, std::uint64_t line_ends, bool failed) {
  wait_turn(part);
  {
    std::lock_guard<std::mutex> lock(part->turns->mutex);
    part->turns->lines_before += line_ends;
    part->turns->failed = part->turns->failed || failed;
    ++part->turns->turn;
  }
  part->turns->next.notify_all();
}

bool write_row(std::FILE* rows, char* row, const Options& options, const char* shown_name,
               std::uint64_t line, std::uint64_t offset, const vek_found& f,
               const vek_answer& answer, const vek_dating& dating) {
  FindRow r{shown_name, line, offset, &f, &answer, &dating, options.mask};
  char* end = put_find_row(row, options.format, r);
  return write_all(rows, row, static_cast<std::size_t>(end - row));
}

// The part's held rows, once its turn has come; false when they cannot be
// written.
bool flush_held(RowPart* part, std::FILE* rows, char* row, const Options& options,
                const char* shown_name) {
  wait_turn(part);
  std::size_t count = part->held_count;
  part->held_count = 0;
  if (part->failed) return true;
  for (std::size_t k = 0; k < count; ++k) {
    const Held& h = part->held[k];
    if (!write_row(rows, row, options, shown_name, part->lines_before + h.line, h.offset, h.found,
                   h.answer, h.dating)) {
      return false;
    }
  }
  return true;
}

// The text of reading, from buf[resume] on (the bytes before it are
// context), with the whole file's columns; with part, only its candidates,
// the rows in the parts' order.
Searched search_text(const vek_data* data, const Options& options, const char* name,
                     Reading* reading, Sinks sinks, FindTally* tally, unsigned char* buf,
                     char* row, Columns* columns, bool first, std::uint64_t base,
                     std::size_t length, std::size_t resume, RowPart* part) {
  const char* shown_name = std::strlen(name) <= kLongestName ? name : "(name too long)";
  Lines lines{1, resume, resume};
  std::uint64_t written = 0;  // of the copy, in the text's offsets
  bool at_end = false;
  bool past = false;  // a part's end is passed
  bool after_header = part != nullptr && part->start > 0;
  vek_found found[kFindsAtOnce];
  while (true) {
    // A first look takes enough lines to tell a CSV header.
    do {
      std::size_t got = read_more(reading, buf + length, kBuffer - length);
      if (got == 0) at_end = true;
      length += got;
    } while (first && !at_end && length < kLookBytes);
    if (reading->stopped) return Searched::stopped;
    if (reading->error != 0) {
      say("%s: %s", name, std::strerror(reading->error));
      return Searched::trouble;
    }
    if (first) {
      first = false;
      if (!options.binary && !reading->utf16 &&
          std::memchr(buf, '\0', std::min(length, kBinaryLook)) != nullptr) {
        say("%s: binary file, skipped (--binary reads it)", name);
        return Searched::binary;
      }
      look_for_header(columns, buf, length, at_end, reading->utf16 ? Encoding::utf8 : options.encoding);
    }
    while (!past) {
      std::size_t n = vek_find(reinterpret_cast<const char*>(buf), length, &resume,
                               at_end ? 0 : VEK_FIND_MORE, found, kFindsAtOnce);
      for (std::size_t k = 0; k < n; ++k) {
        vek_found& f = found[k];
        if (part != nullptr && base + f.offset >= part->end) {
          past = true;
          break;
        }
        ++tally->candidates;
        count_lines(&lines, buf, f.offset, length);
        if (columns->csv && (lines.line > 1 || after_header)) {
          std::size_t column = column_of(*columns, lines, buf, f.offset);
          if (column < columns->count) {
            f.score += columns->score[column];
            f.words |= columns->words[column];
          }
        }
        vek_answer answer;
        vek_dating dating;
        vek_check(data, f.digits, 9, &answer);
        vek_date_answer(data, &answer, &dating);
        if (!keeps(options, f, answer, dating)) continue;
        ++tally->found;
        ++tally->today[dating.today];
        if (options.quiet && !options.stats) return Searched::enough;
        if (sinks.rows != nullptr && part != nullptr && !part->my_turn) {
          part->held[part->held_count++] = Held{f, answer, dating, lines.line, base + f.offset};
          if (part->held_count == kHeldRows &&
              !flush_held(part, sinks.rows, row, options, shown_name)) {
            return Searched::trouble;
          }
        } else if (sinks.rows != nullptr && (part == nullptr || !part->failed)) {
          std::uint64_t line = lines.line + (part != nullptr ? part->lines_before : 0);
          if (!write_row(sinks.rows, row, options, shown_name, line, base + f.offset, f, answer,
                         dating)) {
            return Searched::trouble;
          }
        }
        if (part != nullptr && part->failed) {
          // A part before it failed: nothing more is written.
          pass_turn(part, 0, true);
          return Searched::done;
        }
        if (sinks.copy != nullptr) {
          char hidden[16];
          vek_redact(&f, options.redact == Redact::all ? VEK_REDACT_ALL : 0, hidden);
          std::size_t from = static_cast<std::size_t>(written - base);
          if (!write_all(sinks.copy, buf + from, f.offset - from) ||
              !write_all(sinks.copy, hidden, f.length)) {
            return Searched::trouble;
          }
          written = base + f.offset + f.length;
        }
      }
      if (n < kFindsAtOnce) break;
    }
    if (part != nullptr && (past || at_end || base + resume >= part->end)) {
      // The part's line ends, for the parts after it.
      std::uint64_t to = std::min<std::uint64_t>(part->end - base, length);
      count_lines(&lines, buf, static_cast<std::size_t>(to), length);
      if (!flush_held(part, sinks.rows, row, options, shown_name)) return Searched::trouble;
      pass_turn(part, lines.line - 1, false);
      return Searched::done;
    }
    if (at_end) break;
    // What stays: the context before resume, and its line's start if near.
    std::size_t keep = resume > VEK_FIND_CONTEXT ? resume - VEK_FIND_CONTEXT : 0;
    count_lines(&lines, buf, keep, length);
    if (lines.line_start != kNowhere && lines.line_start < keep &&
        keep - lines.line_start <= kKeepLine) {
      keep = lines.line_start;
    }
    if (sinks.copy != nullptr && base + keep > written) {
      std::size_t from = static_cast<std::size_t>(written - base);
      if (!write_all(sinks.copy, buf + from, keep - from)) return Searched::trouble;
      written = base + keep;
    }
    std::memmove(buf, buf + keep, length - keep);
    length -= keep;
    resume -= keep;
    base += keep;
    lines.counted -= keep;
    lines.line_start = lines.line_start != kNowhere && lines.line_start >= keep
                           ? lines.line_start - keep
                           : kNowhere;
  }
  if (sinks.copy != nullptr) {
    std::size_t from = static_cast<std::size_t>(written - base);
    if (!write_all(sinks.copy, buf + from, length - from)) return Searched::trouble;
  }
  return Searched::done;
}

}  // namespace

Searched search_file(const vek_data* data, const Options& options, const char* name,
                     std::FILE* in, Sinks sinks, FindTally* tally) {
  static unsigned char buf[kBuffer];
  static char row[kRowBytes];
  Reading reading;
  start_reading(&reading, in, options, name);
  if (reading.utf16 && sinks.copy != nullptr) {
    say("%s: UTF-16 text is not redacted: its copy would not be its bytes", name);
    return Searched::trouble;
  }
  Columns columns{};
  return search_text(data, options, name, &reading, sinks, tally, buf, row, &columns, true, 0, 0,
                     0, nullptr);
}

namespace {

// One part of a file: the candidates that start in [start, end).
struct Part {
  const vek_data* data;
  const Options* options;
  const char* path;
  const Columns* columns;
  std::uint64_t first_line_end;  // a find before it is on the header line
  std::uint64_t start;
  std::uint64_t end;
  const std::atomic<bool>* enough;  // -q alone: one part found one
  std::atomic<bool>* found;
  FindTally tally;
  Searched searched;
};

// The column a find at offset of buf is in, its line's start looked for
// back to the start of buf; kNowhere when it is not there.
std::size_t part_column(const Columns& columns, const unsigned char* buf, std::uint64_t base,
                        std::size_t offset) {
  std::size_t start = offset;
  while (start > 0 && buf[start - 1] != '\n' && buf[start - 1] != '\r') --start;
  if (start == 0 && base != 0) return kNowhere;
  Lines lines{0, 0, start};
  return column_of(columns, lines, buf, offset);
}

void search_part(Part* part) {
  constexpr std::size_t kContext = kKeepLine + VEK_FIND_CONTEXT;
  auto buf = std::make_unique<unsigned char[]>(kBuffer);
  part->searched = Searched::done;
  std::FILE* in = open_input_file(part->path);
  std::uint64_t base = part->start > kContext ? part->start - kContext : 0;
  if (in == nullptr || std::fseek(in, static_cast<long>(base), SEEK_SET) != 0) {
    if (in != nullptr) std::fclose(in);
    say("%s: %s", part->path, std::strerror(errno));
    part->searched = Searched::trouble;
    return;
  }
  const Options& options = *part->options;
  std::size_t length = 0;
  std::size_t resume = static_cast<std::size_t>(part->start - base);
  bool at_end = false;
  vek_found found[kFindsAtOnce];
  while (!at_end && !part->enough->load(std::memory_order_relaxed)) {
    int error = 0;
    std::size_t got = read_input(in, buf.get() + length, kBuffer - length, &error);
    if (got == 0) {
      at_end = true;
      if (error == EINTR) part->searched = Searched::stopped;
      if (error != 0 && error != EINTR) {
        say("%s: %s", part->path, std::strerror(error));
        part->searched = Searched::trouble;
      }
      if (error != 0) break;
    }
    length += got;
    bool past = false;
    while (!past) {
      std::size_t n = vek_find(reinterpret_cast<const char*>(buf.get()), length, &resume,
                               at_end ? 0 : VEK_FIND_MORE, found, kFindsAtOnce);
      for (std::size_t k = 0; k < n && !past; ++k) {
        vek_found& f = found[k];
        if (base + f.offset >= part->end) {
          past = true;
          break;
        }
        ++part->tally.candidates;
        const Columns& columns = *part->columns;
        if (columns.csv && base + f.offset >= part->first_line_end) {
          std::size_t column = part_column(columns, buf.get(), base, f.offset);
          if (column < columns.count) {
            f.score += columns.score[column];
            f.words |= columns.words[column];
          }
        }
        vek_answer answer;
        vek_dating dating;
        vek_check(part->data, f.digits, 9, &answer);
        vek_date_answer(part->data, &answer, &dating);
        if (!keeps(options, f, answer, dating)) continue;
        ++part->tally.found;
        ++part->tally.today[dating.today];
        if (!options.stats) {
          part->found->store(true);
          past = true;
        }
      }
      if (n < kFindsAtOnce) break;
    }
    if (past || base + resume >= part->end) break;
    std::size_t keep = resume > kContext ? resume - kContext : 0;
    std::memmove(buf.get(), buf.get() + keep, length - keep);
    length -= keep;
    resume -= keep;
    base += keep;
  }
  std::fclose(in);
}

// The file's start: whether it is binary, and its CSV header if any.
bool look_at_start(const Options& options, const char* path, Columns* columns,
                   std::uint64_t* first_line_end) {
  std::FILE* in = open_input_file(path);
  if (in == nullptr) return false;
  auto buf = std::make_unique<unsigned char[]>(kLookBytes);
  std::size_t length = 0;
  while (length < kLookBytes) {
    int error = 0;
    std::size_t got = read_input(in, buf.get() + length, kLookBytes - length, &error);
    if (got == 0) break;
    length += got;
  }
  std::fclose(in);
  // UTF-16, and binary files, are left to search_file, which says so.
  if (length >= 2 && ((buf[0] == 0xFF && buf[1] == 0xFE) || (buf[0] == 0xFE && buf[1] == 0xFF))) {
    return false;
  }
  if (!options.binary && std::memchr(buf.get(), '\0', std::min(length, kBinaryLook)) != nullptr) {
    return false;
  }
  look_for_header(columns, buf.get(), length, length < kLookBytes, options.encoding);
  std::size_t end = 0;
  while (end < length && buf[end] != '\n' && buf[end] != '\r') ++end;
  *first_line_end = end;
  return true;
}

// The offset just after the first LF in [from, limit) of in; kNoStart when
// there is none.
constexpr std::uint64_t kNoStart = ~0ull;
std::uint64_t line_start_after(std::FILE* in, std::uint64_t from, std::uint64_t limit,
                               unsigned char* buf) {
  if (std::fseek(in, static_cast<long>(from), SEEK_SET) != 0) return kNoStart;
  std::uint64_t at = from;
  while (at < limit) {
    int error = 0;
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, limit - at));
    std::size_t got = read_input(in, buf, want, &error);
    if (got == 0) return kNoStart;
    if (const void* feed = std::memchr(buf, '\n', got)) {
      return at + static_cast<std::uint64_t>(static_cast<const unsigned char*>(feed) - buf) + 1;
    }
    at += got;
  }
  return kNoStart;
}

// One part's search for rows, from its own open of path: its context, the
// VEK_FIND_CONTEXT bytes before its start, read as a whole file's would be.
struct RowJob {
  const vek_data* data;
  const Options* options;
  const char* path;
  std::FILE* rows;
  Columns columns;
  RowPart part;
  FindTally tally;
  Searched searched;
};

void search_row_part(RowJob* job) {
  auto buf = std::make_unique<unsigned char[]>(kBuffer);
  auto row = std::make_unique<char[]>(kRowBytes);
  auto held = std::make_unique<Held[]>(kHeldRows);
  job->part.held = held.get();
  std::uint64_t base = job->part.start > VEK_FIND_CONTEXT ? job->part.start - VEK_FIND_CONTEXT : 0;
  std::FILE* in = open_input_file(job->path);
  if (in == nullptr || std::fseek(in, static_cast<long>(base), SEEK_SET) != 0) {
    say("%s: %s", job->path, std::strerror(errno));
    if (in != nullptr) std::fclose(in);
    job->searched = Searched::trouble;
    pass_turn(&job->part, 0, true);
    return;
  }
  Reading reading{};
  reading.in = in;
  Sinks sinks{job->rows, nullptr};
  std::size_t resume = static_cast<std::size_t>(job->part.start - base);
  std::size_t length = 0;
  while (length < resume) {
    int error = 0;
    std::size_t got = read_input(in, buf.get() + length, resume - length, &error);
    if (got == 0) break;
    length += got;
  }
  job->searched = search_text(job->data, *job->options, job->path, &reading, sinks, &job->tally,
                              buf.get(), row.get(), &job->columns, false, base, length, resume,
                              &job->part);
  // Done has passed the turn on; else the parts after write nothing.
  if (job->searched != Searched::done) pass_turn(&job->part, 0, true);
  std::fclose(in);
}

// Rows of a large file, from its parts at once.
bool search_rows_in_parts(const vek_data* data, const Options& options, const char* path,
                          std::uint64_t size, unsigned jobs, std::FILE* rows, FindTally* tally,
                          Searched* searched) {
  auto look = std::make_unique<Columns>();
  std::uint64_t first_line_end = 0;
  if (!look_at_start(options, path, look.get(), &first_line_end)) return false;
  // Parts start at line ends: a part whose share has none is its
  // neighbour's.
  std::vector<std::uint64_t> starts{0};
  {
    std::FILE* in = open_input_file(path);
    if (in == nullptr) return false;
    auto buf = std::make_unique<unsigned char[]>(kChunk);
    for (unsigned k = 1; k < jobs; ++k) {
      std::uint64_t from = std::max(size * k / jobs, starts.back());
      std::uint64_t at = line_start_after(in, from, size * (k + 1) / jobs, buf.get());
      if (at != kNoStart && at < size) starts.push_back(at);
    }
    std::fclose(in);
  }
  if (starts.size() < 2) return false;
  Turns turns;
  turns.turn = 0;
  turns.lines_before = 0;
  turns.failed = false;
  std::vector<std::unique_ptr<RowJob>> parts;
  for (std::size_t k = 0; k < starts.size(); ++k) {
    auto job = std::make_unique<RowJob>();
    job->data = data;
    job->options = &options;
    job->path = path;
    job->rows = rows;
    job->columns = *look;
    std::uint64_t end = k + 1 < starts.size() ? starts[k + 1] : ~0ull;
    job->part = RowPart{static_cast<unsigned>(k), starts[k], end, &turns, nullptr, 0, k == 0,
                        false, 0};
    job->tally = FindTally{};
    job->searched = Searched::done;
    parts.push_back(std::move(job));
  }
  std::vector<std::thread> threads;
  for (std::size_t k = 1; k < parts.size(); ++k) threads.emplace_back(search_row_part, parts[k].get());
  search_row_part(parts[0].get());
  for (std::thread& t : threads) t.join();
  *searched = Searched::done;
  for (const auto& job : parts) {
    tally->candidates += job->tally.candidates;
    tally->found += job->tally.found;
    for (int k = 0; k < kTodayCount; ++k) tally->today[k] += job->tally.today[k];
    if (job->searched == Searched::trouble) *searched = Searched::trouble;
    if (job->searched == Searched::stopped && *searched != Searched::trouble) *searched = Searched::stopped;
  }
  return true;
}

}  // namespace

bool search_in_parts(const vek_data* data, const Options& options, const char* path,
                     unsigned jobs, std::FILE* rows, FindTally* tally, Searched* searched) {
  std::uint64_t size = 0;
  Encoding e = options.encoding;
  bool bytes = e == Encoding::utf8 || e == Encoding::latin1 || e == Encoding::cp1252;
  if (jobs < 2 || !bytes || std::strcmp(path, "-") == 0 || !regular_file_size(path, &size)) {
    return false;
  }
  // fseek's offset is a long: 32 bits on Windows.
  if (size > static_cast<std::uint64_t>(std::numeric_limits<long>::max())) return false;
  jobs = static_cast<unsigned>(std::min<std::uint64_t>(jobs, size / kPartBytes));
  if (jobs < 2) return false;
  if (rows != nullptr) return search_rows_in_parts(data, options, path, size, jobs, rows, tally, searched);
  auto columns = std::make_unique<Columns>();
  std::uint64_t first_line_end = 0;
  if (!look_at_start(options, path, columns.get(), &first_line_end)) return false;
  std::atomic<bool> found{false};
  std::vector<Part> parts(jobs);
  for (unsigned k = 0; k < jobs; ++k) {
    parts[k] = Part{data, &options, path, columns.get(), first_line_end, size * k / jobs,
                    k + 1 == jobs ? ~0ull : size * (k + 1) / jobs, &found, &found, FindTally{},
                    Searched::done};
  }
  std::vector<std::thread> threads;
  for (unsigned k = 1; k < jobs; ++k) threads.emplace_back(search_part, &parts[k]);
  search_part(&parts[0]);
  for (std::thread& t : threads) t.join();
  *searched = Searched::done;
  for (const Part& part : parts) {
    tally->candidates += part.tally.candidates;
    tally->found += part.tally.found;
    for (int k = 0; k < kTodayCount; ++k) tally->today[k] += part.tally.today[k];
    if (part.searched == Searched::trouble) *searched = Searched::trouble;
    if (part.searched == Searched::stopped && *searched != Searched::trouble) *searched = Searched::stopped;
  }
  if (*searched == Searched::done && found.load() && !options.stats) *searched = Searched::enough;
  return true;
}
