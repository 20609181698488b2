#include "input.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Reads more of the file into buf[0..size); returns how many bytes came.
std::size_t read_more(InputFile* input, unsigned char* buf, std::size_t size) {
  if (input->at_end || size == 0) return 0;
  int error = 0;
  std::size_t got = input->read(input->stream, buf, size, &error);
  input->bytes_read += got;
  if (got == 0) {
    input->at_end = true;
    if (error == EINTR) {
      input->cut_short = true;
    } else {
      input->read_error = error;
    }
  }
  return got;
}

// Reads past the rest of an over-long line, up to and including its line
// feed; what follows it is carried to the next block.
void skip_rest_of_line(InputFile* input) {
  for (;;) {
    std::size_t got = read_more(input, input->carry, sizeof input->carry);
    if (got == 0) return;
    const void* feed = std::memchr(input->carry, '\n', got);
    if (feed == nullptr) continue;
    std::size_t after = static_cast<const unsigned char*>(feed) - input->carry + 1;
    input->carry_length = got - after;
    std::memmove(input->carry, input->carry + after, input->carry_length);
    return;
  }
}

// Counts the line feeds of bytes, up to most of them; *end is where the
// count stopped: just past the last counted when there were most, else size.
// Eight bytes at a time: a byte of the word is a line feed when it is zero
// after the XOR.
std::size_t count_line_feeds(const unsigned char* bytes, std::size_t size, std::size_t most,
                             std::size_t* end) {
  constexpr std::uint64_t kFeeds = 0x0A0A0A0A0A0A0A0AULL;
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  std::size_t count = 0;
  std::size_t k = 0;
  for (; k + 8 <= size; k += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + k, 8);
    std::uint64_t x = word ^ kFeeds;
    std::uint64_t zero_bytes = ~(((x & kLow7) + kLow7) | x | kLow7);
    // One bit a line feed, at the top of its byte: the bytes summed.
    std::size_t in_word =
        static_cast<std::size_t>(((zero_bytes >> 7) * 0x0101010101010101ULL) >> 56);
    // The last to count is in this word: found a byte at a time below.
    if (count + in_word >= most) break;
    count += in_word;
  }
  for (; k < size; ++k) {
    if (bytes[k] == '\n' && ++count == most) {
      *end = k + 1;
      return count;
    }
  }
  *end = size;
  return count;
}

}  // namespace

std::size_t read_stream(std::FILE* stream, unsigned char* buf, std::size_t size, int* error) {
  errno = 0;
  std::size_t got = std::fread(buf, 1, size, stream);
  if (got == 0 && std::ferror(stream)) *error = errno != 0 ? errno : EIO;
  return got;
}

void start_input(InputFile* input, std::FILE* stream, const char* name) {
  input->stream = stream;
  input->read = read_stream;
  input->name = name;
  input->lines = 0;
  input->at_end = false;
  input->cut_short = false;
  input->read_error = 0;
  input->bytes_read = 0;
  input->carry_length = 0;
  input->pos = 0;
  input->length = 0;
  input->most_records = kBlockRecords;
}

Record line_record(const Block& block, std::uint64_t line, std::size_t offset,
                   std::size_t length) {
  // A line feed's carriage return is part of the line end.
  if (length > 0 && block.bytes[offset + length - 1] == '\r') --length;
  return Record{line, static_cast<std::uint32_t>(offset),
                static_cast<std::uint16_t>(std::min(length, kInputKept)), length > kInputKept,
                false, 0, 0};
}

bool read_line_block(InputFile* input, Block* block) {
  block->raw = true;
  block->first_line = input->lines + 1;
  std::memcpy(block->bytes, input->carry, input->carry_length);
  std::size_t length = input->carry_length;
  input->carry_length = 0;
  while (length < kBlockBytes) {
    std::size_t got = read_more(input, block->bytes + length, kBlockBytes - length);
    if (got == 0) break;
    length += got;
  }
  // Whole lines only: the start of the last, cut off by the block's end,
  // waits for the next block. At the end of the file, a last line without
  // a line feed counts, unless the reading was cut short in it.
  std::size_t end = length;
  if (!input->at_end || input->cut_short) {
    while (end > 0 && block->bytes[end - 1] != '\n') --end;
    if (end == 0 && !input->at_end) {
      // One line fills the block: keep its start, read past the rest.
      block->raw = false;
      block->count = 1;
      block->records[0] = line_record(*block, ++input->lines, 0, kBlockBytes);
      skip_rest_of_line(input);
      return true;
    }
  }
  // No more lines than a block holds records: the rest waits too.
  std::size_t whole = end;
  std::size_t lines = count_line_feeds(block->bytes, whole, input->most_records, &end);
  if (end == whole && end > 0 && block->bytes[end - 1] != '\n') ++lines;
  if (!input->at_end || end < whole) {
    input->carry_length = length - end;
    std::memcpy(input->carry, block->bytes + end, input->carry_length);
  }
  block->used = end;
  block->count = lines;
  input->lines += lines;
  return lines > 0;
}

// CSV, as RFC 4180 has it: fields separated by commas, records by CR LF or
// LF; a field in double quotes may hold commas, line breaks and doubled
// quotes. A quote inside an unquoted field, and text after a closing quote,
// are taken as they stand.
namespace {

constexpr int kEnd = -1;

int next_csv_byte(InputFile* input) {
  if (input->pos == input->length) {
    input->length = read_more(input, input->buffer, sizeof input->buffer);
    input->pos = 0;
    if (input->length == 0) return kEnd;
  }
  return input->buffer[input->pos++];
}

int peek_csv_byte(InputFile* input) {
  int c = next_csv_byte(input);
  if (c != kEnd) --input->pos;
  return c;
}

// Parses one record, handing each byte of its fields' texts to
// on_byte(field, byte) and the end of each field to on_field_end(field).
// False at the end of the input before any byte of a record, and when the
// reading was cut short before the record's end. *unclosed is set when the
// input ended inside a quoted field.
template <typename OnByte, typename OnFieldEnd>
bool parse_csv_record(InputFile* input, bool* unclosed, OnByte on_byte, OnFieldEnd on_field_end) {
  *unclosed = false;
  int c = next_csv_byte(input);
  if (c == kEnd) return false;
  std::size_t field = 0;
  bool quoted = false;
  bool field_start = true;
  for (; c != kEnd; c = next_csv_byte(input)) {
    if (quoted) {
      if (c != '"') {
        if (c == '\n') ++input->lines;
        on_byte(field, static_cast<unsigned char>(c));
      } else if (peek_csv_byte(input) == '"') {
        next_csv_byte(input);
        on_byte(field, '"');
      } else {
        quoted = false;
      }
      continue;
    }
    if (field_start && c == '"') {
      quoted = true;
      field_start = false;
      continue;
    }
    if (c == ',') {
      on_field_end(field);
      ++field;
      field_start = true;
      continue;
    }
    if (c == '\n') break;
    // As for lines, a carriage return ends a record before a line feed, and
    // at the end of the input.
    if (c == '\r') {
      int next = peek_csv_byte(input);
      if (next == '\n') {
        next_csv_byte(input);
        break;
      }
      if (next == kEnd && !input->cut_short) break;
    }
    field_start = false;
    on_byte(field, static_cast<unsigned char>(c));
  }
  if (c == kEnd && input->cut_short) return false;
  on_field_end(field);
  *unclosed = quoted;
  // The line the record ends on.
  ++input->lines;
  return true;
}

// Spreadsheets start a UTF-8 file with a byte order mark; a header name
// does not begin with it.
void skip_byte_order_mark(InputFile* input) {
  peek_csv_byte(input);
  const unsigned char mark[] = {0xEF, 0xBB, 0xBF};
  if (input->length - input->pos >= sizeof mark &&
      std::memcmp(input->buffer + input->pos, mark, sizeof mark) == 0) {
    input->pos += sizeof mark;
  }
}

}  // namespace

bool find_csv_columns(InputFile* input, const char* name, const char* born_name,
                      CsvColumn* column, const char** missing) {
  skip_byte_order_mark(input);
  // Each name is matched as the field's bytes come.
  const char* names[] = {name, born_name};
  std::size_t* found_at[] = {&column->index, &column->born};
  bool found[] = {name == nullptr, born_name == nullptr};
  bool same[] = {true, true};  // the field so far is the start of the name
  std::size_t length = 0;      // of the field so far
  bool unclosed = false;
  bool any = parse_csv_record(
      input, &unclosed,
      [&](std::size_t, unsigned char byte) {
        for (int k = 0; k < 2; ++k) {
          same[k] = same[k] && names[k] != nullptr && names[k][length] != '\0' &&
                    static_cast<unsigned char>(names[k][length]) == byte;
        }
        ++length;
      },
      [&](std::size_t field) {
        for (int k = 0; k < 2; ++k) {
          if (!found[k] && same[k] && names[k][length] == '\0') {
            found[k] = true;
            *found_at[k] = field;
          }
          same[k] = true;
        }
        length = 0;
      });
  for (int k = 0; k < 2; ++k) {
    if (names[k] != nullptr && (!found[k] || !any)) {
      *missing = names[k];
      return false;
    }
  }
  return true;
}

bool find_csv_column(InputFile* input, const char* name, CsvColumn* column) {
  const char* missing;
  return find_csv_columns(input, name, nullptr, column, &missing);
}

bool skip_csv_header(InputFile* input) {
  bool unclosed;
  return parse_csv_record(input, &unclosed, [](std::size_t, unsigned char) {},
                          [](std::size_t) {});
}

bool read_csv_block(InputFile* input, const CsvColumn& column, Block* block) {
  block->raw = false;
  block->count = 0;
  block->used = 0;
  std::size_t most = std::min(input->most_records, kBlockRecords);
  while (block->count < most && block->used + kInputKept + kBornKept <= kBlockBytes) {
    std::uint64_t line = input->lines + 1;
    unsigned char* kept = block->bytes + block->used;
    std::size_t length = 0;  // of the chosen field, however much of it is kept
    unsigned char born[kBornKept];
    std::size_t born_length = 0;
    bool unclosed = false;
    bool any = parse_csv_record(
        input, &unclosed,
        [&](std::size_t field, unsigned char byte) {
          if (field == column.index) {
            if (length < kInputKept) kept[length] = byte;
            ++length;
          } else if (field == column.born) {
            if (born_length < kBornKept) born[born_length] = byte;
            ++born_length;
          }
        },
        [](std::size_t) {});
    if (!any) break;
    Record& r = block->records[block->count++];
    std::size_t stored = std::min(length, kInputKept);
    r = Record{line, static_cast<std::uint32_t>(block->used), static_cast<std::uint16_t>(stored),
               length > kInputKept, unclosed, 0, 0};
    block->used += stored;
    if (born_length > 0) {
      std::size_t born_stored = std::min(born_length, kBornKept);
      std::memcpy(block->bytes + block->used, born, born_stored);
      r.born_offset = static_cast<std::uint32_t>(block->used);
      r.born_length = born_length > kBornKept ? kBornTooLong : static_cast<std::uint8_t>(born_length);
      block->used += born_stored;
    }
  }
  return block->count > 0;
}
