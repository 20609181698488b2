#include "scan.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/stop_signals.h"
#include "terminal.h"

namespace {

using Clock = std::chrono::steady_clock;

// A block's rows are kept until its turn to be written, up to about this
// many bytes: past that they are written in pieces, each once every block
// before it is written, which makes the workers wait on one another. So
// that common rows never need to, a block holds no more records than rows
// of the usual size, with the file name in each, fill.
constexpr std::size_t kRowsPiece = 768 * 1024;
// A piece and the longest row after it, a file name's as long as a path.
constexpr std::size_t kRowsRoom = kRowsPiece + 64 * 1024;

// One block on its way through: its records, then their rows.
struct Work {
  std::uint64_t seq;
  Block block;
  RowBuffer rows;
  bool out_of_memory;
  Tally tally;
  ~Work() { free_rows(&rows); }
};

// Standard error is shared by the reader's messages and the progress line.
std::mutex error_lock;
std::size_t progress_shown = 0;  // the length of the progress line on the screen

void clear_progress_locked() {
  if (progress_shown == 0) return;
  std::fprintf(stderr, "\r%*s\r", static_cast<int>(progress_shown), "");
  progress_shown = 0;
}

// The progress line: drawn by a thread of its own ten times a second, once
// the run has lasted a second, so that a slow input shows it too.
struct Progress {
  bool enabled;
  Clock::time_point start;
  std::uint64_t total_bytes;  // 0 when not known
  std::atomic<std::uint64_t> bytes_read{0};
  std::atomic<std::uint64_t> records{0};  // written
  std::mutex lock;
  std::condition_variable finished;
  bool done = false;
};

void draw_progress(Progress* p) {
  double seconds = std::chrono::duration<double>(Clock::now() - p->start).count();
  std::uint64_t records = p->records.load();
  char line[128];
  int n = std::snprintf(line, sizeof line, "vekscan: %llu records, %.0f a second",
                        static_cast<unsigned long long>(records), records / seconds);
  if (p->total_bytes > 0 && n > 0 && static_cast<std::size_t>(n) < sizeof line) {
    double done = 100.0 * static_cast<double>(p->bytes_read.load()) / p->total_bytes;
    std::snprintf(line + n, sizeof line - n, ", %.0f%%", done > 100 ? 100 : done);
  }
  std::lock_guard<std::mutex> hold(error_lock);
  std::size_t length = std::strlen(line);
  std::fprintf(stderr, "\r%s%*s", line,
               static_cast<int>(progress_shown > length ? progress_shown - length : 0), "");
  std::fflush(stderr);
  progress_shown = length;
}

void show_progress(Progress* p) {
  std::unique_lock<std::mutex> hold(p->lock);
  if (p->finished.wait_until(hold, p->start + std::chrono::seconds(1), [&] { return p->done; })) {
    return;
  }
  do {
    draw_progress(p);
  } while (!p->finished.wait_for(hold, std::chrono::milliseconds(100), [&] { return p->done; }));
}

RowColumns row_columns(const Options& options) {
  return RowColumns{options.file_count >= 2, options.born != nullptr, options.mask, 0, kNoColumn};
}

// The FILEs, read a block at a time by whichever worker needs one next.
struct Reader {
  const char* const* files;
  std::size_t count;
  std::size_t next_file;  // the one to open when the current one is done
  std::unique_ptr<InputFile> input;
  std::FILE* stream;      // the open FILE, or nullptr
  std::size_t file;       // its index
  bool csv;
  CsvColumn column;
  std::uint64_t counted;  // of its bytes, those the progress line has
  bool finished;
};

// Every worker reads, checks and writes: it reads the next block, checks it,
// and then writes every block that is next in order, if no other worker is
// already writing. Only those three steps take turns.
struct Pipeline {
  const vek_data* data;
  const Options* options;
  ScanResult* result;
  Progress* progress;
  std::atomic<bool> stop{false};  // standard output failed: read no more

  std::mutex reading;  // the Reader
  Reader reader;

  std::mutex lock;  // what follows
  std::condition_variable has_free;
  std::vector<std::unique_ptr<Work>> pool;
  std::vector<Work*> free;
  std::map<std::uint64_t, Work*> done;  // checked, waiting for their turn
  std::uint64_t next_seq = 0;           // given to the next block read
  std::uint64_t next_write = 0;
  bool writing = false;                 // a worker is writing
  std::condition_variable turn;         // writing is over
};

// Writes rows unless writing has failed; the first failure is told once.
// Only the worker that is writing calls it.
void write_out(Pipeline* p, const RowBuffer& rows) {
  if (p->result->output_failed || rows.size == 0) return;
  errno = 0;
  if (std::fwrite(rows.data, 1, rows.size, stdout) != rows.size) {
    p->result->output_failed = true;
    p->stop = true;
    say("standard output: %s", errno != 0 ? std::strerror(errno) : "write error");
  }
}

// Writes a checked block's rows.
void write_rows(Pipeline* p, Work* work) {
  add_tally(&p->result->tally, work->tally);
  if (work->out_of_memory && !p->result->output_failed) {
    p->result->output_failed = true;
    p->stop = true;
    say("standard output: %s", std::strerror(ENOMEM));
  }
  write_out(p, work->rows);
  p->progress->records = p->result->tally.records;
}

// Writes the rows of a block still being checked, once every block before
// it is written and no other worker is writing.
void write_piece(Pipeline* p, Work* work) {
  {
    std::unique_lock<std::mutex> hold(p->lock);
    p->turn.wait(hold, [&] { return p->next_write == work->seq && !p->writing; });
    p->writing = true;
  }
  write_out(p, work->rows);
  work->rows.size = 0;
  // Blocks after this one wait for it; none can be waiting to write.
  std::lock_guard<std::mutex> hold(p->lock);
  p->writing = false;
}

// A row's usual size without the file name: a short record's, with a
// place. A block of rows larger than that is written in more pieces.
std::size_t usual_row(Format format) { return format == Format::jsonl ? 224 : 128; }

void check_record(Pipeline* p, const char* file, const Block& block, const Record& record,
                  const unsigned char* text, Work* work) {
  const Options& options = *p->options;
  RecordAnswer judged = answer_record(p->data, record, text, block.bytes);
  count_answer(&work->tally, judged);
  if (options.quiet || work->out_of_memory) return;
  if (!append_row(&work->rows, options.format, row_columns(options), file, record, text,
                  judged)) {
    work->out_of_memory = true;
  } else if (work->rows.size >= kRowsPiece) {
    write_piece(p, work);
  }
}

// Checks the block's records and writes their rows.
void check_block(Pipeline* p, Work* work) {
  work->rows.size = 0;
  work->out_of_memory = false;
  work->tally = Tally{};
  const Block& block = work->block;
  const Options& options = *p->options;
  const char* file = options.file_count >= 2 ? options.files[block.file] : nullptr;
  for_each_record(block, [&](const Record& record, const unsigned char* text) {
    check_record(p, file, block, record, text, work);
  });
}

void say_unclosed_quotes(const char* name, const Block& block) {
  for (std::size_t k = 0; k < block.count; ++k) {
    if (block.records[k].unclosed) {
      say("%s:%llu: unclosed quote", name,
          static_cast<unsigned long long>(block.records[k].line));
    }
  }
}

std::FILE* open_input(const char* name) {
  if (std::strcmp(name, "-") == 0) {
    use_binary_mode(stdin);
    return stdin;
  }
  return std::fopen(name, "rb");
}

void close_file(Pipeline* p) {
  Reader& r = p->reader;
  if (r.input->read_error != 0) {
    say("%s: %s", r.files[r.file], std::strerror(r.input->read_error));
    p->result->trouble = true;
  }
  if (r.stream != stdin) std::fclose(r.stream);
  r.stream = nullptr;
}

// Opens the next FILE that can be read; false when none is left.
bool open_next_file(Pipeline* p) {
  Reader& r = p->reader;
  const Options& options = *p->options;
  while (r.next_file < r.count) {
    r.file = r.next_file++;
    const char* name = r.files[r.file];
    errno = 0;
    r.stream = open_input(name);
    if (r.stream == nullptr) {
      say("%s: %s", name, std::strerror(errno != 0 ? errno : ENOENT));
      p->result->trouble = true;
      continue;
    }
    // Our own buffers do the buffering.
    if (r.stream != stdin) std::setvbuf(r.stream, nullptr, _IONBF, 0);
    start_input(r.input.get(), r.stream, name);
    r.input->read = read_input;
    std::size_t file_length = options.file_count >= 2 ? std::strlen(name) : 0;
    r.input->most_records = std::max<std::size_t>(
        kRowsPiece / (usual_row(options.format) + file_length), 1);
    r.counted = 0;
    r.column = CsvColumn{options.column_index,
                         options.born != nullptr ? options.born_index : kNoColumn};
    // A column by name makes the first record the header.
    const char* by_name = options.column_by_name ? options.column : nullptr;
    const char* born_by_name = options.born_by_name ? options.born : nullptr;
    const char* missing = nullptr;
    if (r.csv && (by_name != nullptr || born_by_name != nullptr) &&
        !find_csv_columns(r.input.get(), by_name, born_by_name, &r.column, &missing)) {
      if (r.input->cut_short) {
        close_file(p);
        return false;
      }
      if (r.input->read_error == 0) say("%s: no column named %s", name, missing);
      p->result->trouble = true;
      close_file(p);
      continue;
    }
    return true;
  }
  return false;
}

// Reads the next block into work and numbers it; false when the input is
// used up, or the run is to stop.
bool read_next_block(Pipeline* p, Work* work) {
  std::lock_guard<std::mutex> hold(p->reading);
  Reader& r = p->reader;
  while (!r.finished && !p->stop && stop_signal() == 0) {
    if (r.stream == nullptr && !open_next_file(p)) break;
    InputFile* input = r.input.get();
    work->block.file = r.file;
    bool any = r.csv ? read_csv_block(input, r.column, &work->block)
                     : read_line_block(input, &work->block);
    p->progress->bytes_read += input->bytes_read - r.counted;
    r.counted = input->bytes_read;
    if (!any) {
      close_file(p);
      continue;
    }
    if (r.csv) say_unclosed_quotes(r.files[r.file], work->block);
    std::lock_guard<std::mutex> numbering(p->lock);
    work->seq = p->next_seq++;
    return true;
  }
  r.finished = true;
  return false;
}

Work* take_free(Pipeline* p) {
  std::unique_lock<std::mutex> hold(p->lock);
  p->has_free.wait(hold, [&] { return !p->free.empty(); });
  Work* work = p->free.back();
  p->free.pop_back();
  return work;
}

void give_back_locked(Pipeline* p, Work* work) {
  p->free.push_back(work);
  p->has_free.notify_one();
}

// Hands in a checked block, and writes, in order, what is ready, unless
// another worker is already at it.
void hand_in(Pipeline* p, Work* work) {
  std::unique_lock<std::mutex> hold(p->lock);
  p->done[work->seq] = work;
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
    ++p->next_write;
    give_back_locked(p, ready);
  }
  p->writing = false;
  p->turn.notify_all();
}

void work_on_blocks(Pipeline* p) {
  for (;;) {
    Work* work = take_free(p);
    if (!read_next_block(p, work)) {
      std::lock_guard<std::mutex> hold(p->lock);
      give_back_locked(p, work);
      return;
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
    struct stat status;
    if (std::strcmp(options.files[k], "-") == 0 || stat(options.files[k], &status) != 0 ||
        !S_ISREG(status.st_mode)) {
      return 0;
    }
    total += static_cast<std::uint64_t>(status.st_size);
  }
  return total;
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

}  // namespace

void say(const char* format, ...) {
  std::lock_guard<std::mutex> hold(error_lock);
  clear_progress_locked();
  std::fputs("vekscan: ", stderr);
  std::va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

ScanResult scan_files(const vek_data* data, const Options& options) {
  ScanResult result{};
  Progress progress;
  progress.enabled = is_terminal(stderr);
  progress.start = Clock::now();
  progress.total_bytes = input_size(options);
  std::thread shower;
  std::error_code reason;
  if (progress.enabled) start_thread(&shower, show_progress, &progress, &reason);

  use_binary_mode(stdout);
  if (!options.quiet && options.header) {
    RowBuffer header{nullptr, 0, 0};
    // JSON lines have no header.
    if (append_header(&header, options.format, row_columns(options)) && header.size > 0) {
      // Out at once: when it cannot be written, nothing is read, which
      // might never end.
      errno = 0;
      if (std::fwrite(header.data, 1, header.size, stdout) != header.size ||
          std::fflush(stdout) != 0) {
        result.output_failed = true;
        say("standard output: %s", errno != 0 ? std::strerror(errno) : "write error");
      }
    }
    free_rows(&header);
  }

  static const char* const kStandardInput[] = {"-"};
  unsigned jobs = options.jobs != 0 ? options.jobs : std::thread::hardware_concurrency();
  if (jobs == 0) jobs = 1;
  Pipeline p;
  p.data = data;
  p.options = &options;
  p.result = &result;
  p.progress = &progress;
  p.reader.files = options.file_count > 0 ? options.files : kStandardInput;
  p.reader.count = options.file_count > 0 ? options.file_count : 1;
  p.reader.next_file = 0;
  p.reader.input = std::make_unique<InputFile>();
  p.reader.stream = nullptr;
  p.reader.csv = options.column != nullptr;
  p.reader.finished = false;
  p.stop = result.output_failed;
  // Two blocks for each worker keep them busy while one of them writes;
  // memory stays a few blocks whatever the input. Only what a block uses
  // of its bytes, records and rows takes memory.
  std::size_t blocks = 2 * static_cast<std::size_t>(jobs);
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
  if (shower.joinable()) {
    {
      std::lock_guard<std::mutex> hold(progress.lock);
      progress.done = true;
    }
    progress.finished.notify_one();
    shower.join();
  }

  errno = 0;
  if (!result.output_failed && (std::fflush(stdout) != 0 || std::ferror(stdout))) {
    result.output_failed = true;
    say("standard output: %s", errno != 0 ? std::strerror(errno) : "write error");
  }
  {
    std::lock_guard<std::mutex> hold(error_lock);
    clear_progress_locked();
  }
  result.seconds = std::chrono::duration<double>(Clock::now() - progress.start).count();
  return result;
}
