#include "read_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/positioned_read.h"
#include "platform/regular_file.h"
#include "platform/stop_signals.h"
#include "platform/terminal.h"
#include "say.h"
#include "records/line_parts.h"
#include "records/shown_text.h"

namespace {

// A row's usual size without the file name: a short record's, with a
// place. A block of rows larger than that is written in more pieces.
std::size_t usual_row(Format format) { return format == Format::jsonl ? 224 : 128; }

// A FILE's bytes, cut short when the run is to stop.
std::size_t read_file(void* stream, unsigned char* buf, std::size_t size, int* error) {
  return read_input(static_cast<std::FILE*>(stream), buf, size, error);
}

std::FILE* open_input(Reader* r, const char* name) {
  if (std::strcmp(name, "-") == 0) {
    // Someone typing the numbers is told, once, how to end them.
    if (!r->said_terminal && is_terminal(stdin)) {
      r->said_terminal = true;
      say("reading numbers from the terminal; end with %s", kEndOfInputKeys);
    }
    use_binary_mode(stdin);
    return stdin;
  }
  return open_input_file(name);
}

// Lines that look like CSV, once the look is over, are told at the end.
void see_look(Reader* r) {
  if (!r->csv && !r->looks_csv && csv_look(r->input->look, &r->look, &r->look_names)) {
    r->looks_csv = true;
    r->look_file = r->file;
  }
}

void close_file(Reader* r) {
  see_look(r);
  // A header read ahead that fails is told when the run reads the FILE.
  if (r->input->read_error != 0 && !r->reading_ahead) {
    say("%s: %s", r->files[r->file], std::strerror(r->input->read_error));
    *r->trouble = true;
  }
  if (r->stream != stdin) std::fclose(r->stream);
  r->stream = nullptr;
}

// The header of a CSV FILE, unless --no-header: never checked, and where a
// column by name is found. False, having said why, when a name is not there.
bool open_csv_header(Reader* r) {
  const Options& options = *r->options;
  const char* by_name = options.column_by_name ? options.column : nullptr;
  const char* born_by_name = options.born_by_name ? options.born : nullptr;
  const char* missing = by_name != nullptr ? by_name : born_by_name;
  if (options.header) {
    if (read_csv_header(r->input.get(), by_name, born_by_name, &r->column, &r->header,
                        &missing) ||
        missing == nullptr) {
      return true;
    }
  } else if (missing == nullptr) {
    return true;
  }
  if (r->input->cut_short || r->input->read_error != 0) return false;
  char why[768];
  missing_column(r->header, missing, why, sizeof why);
  say("%s: %s", r->files[r->file], why);
  return false;
}

bool same_header(const CsvHeader& a, const CsvHeader& b) {
  if (a.count != b.count || a.more_fields != b.more_fields) return false;
  for (std::size_t k = 0; k < a.count; ++k) {
    const Field& x = a.fields[k];
    const Field& y = b.fields[k];
    if (x.length != y.length || x.cut != y.cut ||
        std::memcmp(a.bytes + x.offset, b.bytes + y.offset, x.length) != 0) {
      return false;
    }
  }
  return true;
}

// --keep: the first header read is the rows'; a FILE with another would
// put its fields under the wrong names. False, having said so, for one.
bool header_kept(Reader* r) {
  if (!r->header.any) return true;
  if (!r->kept_header_read) {
    r->kept_header_read = true;
    r->kept_header_file = r->file;
    r->kept_header = r->header;
    r->row_fields = r->header.count;
    return true;
  }
  if (!r->same_headers || same_header(r->header, r->kept_header)) return true;
  say("%s: its header is not %s's: --keep writes the fields under one header", r->files[r->file],
      r->files[r->kept_header_file]);
  return false;
}

// A header without the column asked for, or not the first one's with
// --keep, is an error in the command as much as in the FILE: the run reads
// no more.
void stop_at_column_error(Reader* r) {
  *r->trouble = true;
  r->column_error = true;
  close_file(r);
  r->next_file = r->count;
}

enum class Opened { ready, skipped, stopped };

// Makes r->stream, FILE r->file opened, ready to read: its header read and
// matched, with -c. Skipped, closed, when its header cannot be read;
// stopped, closed, when the run is to stop, or at a column error.
Opened open_file(Reader* r) {
  const Options& options = *r->options;
  const char* name = r->files[r->file];
  // Our own buffers do the buffering.
  if (r->stream != stdin) std::setvbuf(r->stream, nullptr, _IONBF, 0);
  std::size_t file_length = options.file_count >= 2 ? std::strlen(name) : 0;
  ReadOptions read_options;
  read_options.delimiter = options.delimiter;
  read_options.encoding = options.encoding;
  read_options.keep = options.keep && r->csv;
  read_options.header = options.header;
  read_options.most_records =
      std::max<std::size_t>(r->rows_piece / (usual_row(options.format) + file_length), 1);
  start_input(r->input.get(), ByteSource{read_file, r->stream}, read_options, name);
  r->counted = 0;
  r->column = CsvColumn{options.column_index,
                        options.born != nullptr ? options.born_index : kNoColumn};
  r->header.any = false;
  r->header.count = 0;
  if (r->csv && !open_csv_header(r)) {
    if (r->input->cut_short) {
      close_file(r);
      return Opened::stopped;
    }
    if (r->input->read_error != 0) {
      close_file(r);
      return Opened::skipped;
    }
    stop_at_column_error(r);
    return Opened::stopped;
  }
  if (r->csv && !header_kept(r)) {
    stop_at_column_error(r);
    return Opened::stopped;
  }
  return Opened::ready;
}

// Opens the next FILE that can be read; false when none is left, or the
// run is to stop.
bool open_next_file(Reader* r) {
  while (r->next_file < r->count) {
    r->file = r->next_file++;
    const char* name = r->files[r->file];
    errno = 0;
    r->stream = open_input(r, name);
    if (r->stream == nullptr) {
      say("%s: %s", name, std::strerror(errno != 0 ? errno : ENOENT));
      *r->trouble = true;
      continue;
    }
    Opened opened = open_file(r);
    if (opened == Opened::skipped) continue;
    return opened == Opened::ready;
  }
  return false;
}

// Hands the rest of the open FILE to the workers, in parts, when it is a
// regular file of UTF-8 lines or CSV whose reading stands at a line's or a
// record's start: the look at its first lines over, no byte kept back.
void start_parts(Reader* r) {
  const InputFile& input = *r->input;
  if (!r->parts_allowed || r->stream == stdin || r->options->encoding != Encoding::utf8 ||
      input.decoding != Decoding::bytes || input.look.looking || input.lf_ends_cr ||
      input.at_end || input.source_ended || input.decoded_pos != input.decoded_length ||
      !is_regular_stream(r->stream)) {
    return;
  }
  if (!r->csv) see_look(r);
  auto* file = new PartFile;
  file->csv = r->csv;
  file->column = r->column;
  file->read_options = input.options;
  file->next_state = QuoteState::unquoted;
  file->stream = r->stream;
  file->file = r->file;
  file->name = r->files[r->file];
  // Lines carry the start of one; CSV keeps its bytes not yet parsed.
  file->start = input.bytes_read - (r->csv ? input.length - input.pos : input.carry_length);
  file->most_records = input.options.most_records;
  file->users = 1;
  file->ended = false;
  file->failed = false;
  file->counted_parts = 0;
  file->next_line = input.lines + 1;
  file->broken = false;
  r->parts = file;
  r->next_part = 0;
  r->stream = nullptr;
}

}  // namespace

void say_unclosed_quotes(const char* name, const Block& block) {
  for (std::size_t k = 0; k < block.count; ++k) {
    if (block.records[k].unclosed) {
      // Room for a name as long as a path.
      char why[4096 + 64];
      unclosed_quote(name, block.records[k].line, why, sizeof why);
      say("%s", why);
    }
  }
}

void part_bounds(const PartFile& file, std::uint64_t k, std::uint64_t* start,
                 std::uint64_t* end) {
  std::uint64_t first = file.start / kPartBytes;
  *start = k == 0 ? file.start : (first + k) * kPartBytes;
  *end = (first + k + 1) * kPartBytes;
}

void let_go(PartFile* file) {
  if (--file->users > 0) return;
  std::fclose(file->stream);
  delete file;
}

void start_reader(Reader* r, const Options* options, std::size_t rows_piece,
                  std::atomic<std::uint64_t>* bytes_read, const std::atomic<bool>* stop,
                  bool* trouble) {
  static const char* const kStandardInput[] = {"-"};
  r->options = options;
  r->files = options->file_count > 0 ? options->files : kStandardInput;
  r->count = options->file_count > 0 ? options->file_count : 1;
  r->next_file = 0;
  r->input = std::make_unique<InputFile>();
  r->stream = nullptr;
  r->csv = options->column != nullptr;
  r->same_headers = options->keep && options->header && !options->quiet;
  r->kept_header_read = false;
  r->kept_header_file = kNoColumn;
  r->row_fields = kNoColumn;
  r->rows_piece = rows_piece;
  r->bytes_read = bytes_read;
  r->stop = stop;
  r->trouble = trouble;
  r->finished = false;
  r->column_error = false;
  r->said_terminal = false;
  r->reading_ahead = false;
  r->looks_csv = false;
  r->parts_allowed = false;
  r->parts = nullptr;
  r->next_part = 0;
}

bool read_next_block(Reader* r, Block* block, PartTaken* taken) {
  taken->file = nullptr;
  while (!r->finished && !*r->stop && stop_signal() == 0) {
    if (r->parts != nullptr) {
      // The parts' reads are not read_input's, which would note a signal
      // that came while no read was waiting: it is looked for here.
      if (!r->parts->ended && take_stop_signal() == 0) {
        ++r->parts->users;
        *taken = PartTaken{r->parts, r->next_part++,
                           r->options->keep ? r->row_fields : kNoColumn};
        return true;
      }
      let_go(r->parts);
      r->parts = nullptr;
      continue;
    }
    if (r->stream == nullptr && !open_next_file(r)) break;
    InputFile* input = r->input.get();
    block->file = r->file;
    bool any = r->csv ? read_csv_block(input, r->column, block) : read_line_block(input, block);
    *r->bytes_read += input->bytes_read - r->counted;
    r->counted = input->bytes_read;
    if (!any) {
      close_file(r);
      continue;
    }
    if (r->csv) say_unclosed_quotes(r->files[r->file], *block);
    // --no-header: the first record is as wide as the rows' fields.
    if (r->row_fields == kNoColumn && input->options.keep && block->count > 0) {
      r->row_fields = block->records[0].field_count;
    }
    start_parts(r);
    return true;
  }
  r->finished = true;
  if (r->parts != nullptr) {
    let_go(r->parts);
    r->parts = nullptr;
  }
  return false;
}

bool check_headers(Reader* r) {
  const Options& options = *r->options;
  if (!r->csv || !options.header || r->column_error ||
      !(options.column_by_name || options.born_by_name || r->same_headers)) {
    return !r->column_error;
  }
  // The open FILE, the first, is put aside, and read on afterwards.
  std::unique_ptr<InputFile> first = std::move(r->input);
  std::FILE* first_stream = r->stream;
  std::size_t first_file = r->file;
  CsvColumn first_column = r->column;
  std::uint64_t first_counted = r->counted;
  r->input = std::make_unique<InputFile>();
  r->reading_ahead = true;
  for (std::size_t k = r->next_file; k < r->count && !r->column_error && stop_signal() == 0;
       ++k) {
    if (std::strcmp(r->files[k], "-") == 0) continue;
    std::FILE* stream;
    if (open_regular_file(r->files[k], &stream) != FileOpening::opened) continue;
    r->file = k;
    r->stream = stream;
    if (open_file(r) == Opened::ready) {
      std::fclose(r->stream);
      r->stream = nullptr;
    }
  }
  r->reading_ahead = false;
  r->input = std::move(first);
  r->stream = first_stream;
  r->file = first_file;
  r->column = first_column;
  r->counted = first_counted;
  if (r->column_error && r->stream != nullptr) close_file(r);
  return !r->column_error;
}

bool read_first_header(Reader* r) {
  const Options& options = *r->options;
  if (!r->csv || !options.header) return true;
  while (!r->finished && !*r->stop && stop_signal() == 0) {
    if (r->stream == nullptr && !open_next_file(r)) {
      r->finished = true;
      break;
    }
    // The rows' header is the first FILE's that has one: one that has none
    // is empty, with no record either.
    if (!options.keep || r->kept_header_read) break;
    close_file(r);
  }
  return !r->column_error;
}
