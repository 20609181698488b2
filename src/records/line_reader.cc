#include "input.h"

#include <algorithm>
#include <cstring>

#include "csv_reader.h"
#include "line_parts.h"
#include "text_source.h"
#include "utf8.h"

// Lines, as they are: whole ones a block at a time, split by the worker
// that checks them (for_each_record).
namespace {

// Lines: each CR that ends a line alone becomes a line feed, a CR LF's is
// left for line_record to take off. A CR at the end of what was read ends
// its line: a line feed read next is part of that line end.
void mark_line_ends(InputFile* input, unsigned char* bytes, std::size_t length) {
  for (std::size_t k = 0; k < length; ++k) {
    const void* cr = std::memchr(bytes + k, '\r', length - k);
    if (cr == nullptr) return;
    k = static_cast<const unsigned char*>(cr) - bytes;
    if (k + 1 < length) {
      if (bytes[k + 1] != '\n') bytes[k] = '\n';
      continue;
    }
    bytes[k] = '\n';
    input->lf_ends_cr = !input->at_end;
  }
}

// Reads past the rest of an over-long line, up to and including its line
// end; what follows it is carried to the next block.
void skip_rest_of_line(InputFile* input) {
  for (;;) {
    std::size_t got = read_text(input, input->carry, sizeof input->carry);
    if (got == 0) return;
    const unsigned char* end = nullptr;
    for (std::size_t k = 0; k < got && end == nullptr; ++k) {
      if (input->carry[k] == '\n' || input->carry[k] == '\r') end = input->carry + k;
    }
    if (end == nullptr) continue;
    std::size_t after = end - input->carry + 1;
    if (*end == '\r') {
      if (after < got && input->carry[after] == '\n') {
        ++after;
      } else if (after == got) {
        input->lf_ends_cr = !input->at_end;
      }
    }
    input->carry_length = got - after;
    std::memmove(input->carry, input->carry + after, input->carry_length);
    return;
  }
}

// Counts the line feeds of bytes, up to most of them; *end is where the
// count stopped: just past the last counted when there were most, else size.
// A run of bytes at a time, in a byte's count, which the compiler does many
// bytes at a time.
std::size_t count_line_feeds(const unsigned char* bytes, std::size_t size, std::size_t most,
                             std::size_t* end) {
  constexpr std::size_t kRun = 255;  // the most a byte counts
  std::size_t count = 0;
  std::size_t k = 0;
  for (; k + kRun <= size; k += kRun) {
    unsigned char in_run = 0;
    for (std::size_t j = 0; j < kRun; ++j) in_run += bytes[k + j] == '\n';
    // The last to count is in this run: found a byte at a time below.
    if (count + in_run >= most) break;
    count += in_run;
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

// Whether bytes[0, size) has a byte of 0x80 and above: a byte's OR, which
// the compiler does many bytes at a time.
bool any_high_byte(const unsigned char* bytes, std::size_t size) {
  unsigned char all = 0;
  for (std::size_t k = 0; k < size; ++k) all |= bytes[k];
  return all >= 0x80;
}

// The first byte of bytes[from, size) that is not UTF-8, or size; at
// cut_end, a character cut short by size is taken for UTF-8.
std::size_t bad_byte_at(const unsigned char* bytes, std::size_t from, std::size_t size,
                        bool cut_end) {
  std::size_t tail;
  std::size_t k = first_not_utf8(bytes, from, size, &tail);
  return tail > 0 && !cut_end ? size - tail : k;
}

}  // namespace

std::size_t not_utf8_records(const Block& block) {
  if (!block.raw) return block.not_utf8;
  // Most text is ASCII: only a block that is not is looked at closely.
  if (!any_high_byte(block.bytes, block.used)) return 0;
  std::size_t count = 0;
  for (std::size_t k = bad_byte_at(block.bytes, 0, block.used, false); k < block.used;
       k = bad_byte_at(block.bytes, k, block.used, false)) {
    ++count;
    const void* feed = std::memchr(block.bytes + k, '\n', block.used - k);
    if (feed == nullptr) break;
    k = static_cast<const unsigned char*>(feed) - block.bytes + 1;
  }
  return count;
}

Record line_record(const Block& block, std::uint64_t line, std::size_t offset,
                   std::size_t length) {
  // A line feed's carriage return is part of the line end.
  if (length > 0 && block.bytes[offset + length - 1] == '\r') --length;
  return Record{line, static_cast<std::uint32_t>(offset),
                static_cast<std::uint16_t>(std::min(length, kTextBytesChecked)),
                length > kTextBytesChecked, false, 0, 0, 0, 0, false};
}

bool read_line_block(InputFile* input, Block* block) {
  // The first lines are looked at, as they are read, for a CSV header.
  if (input->bytes_read == 0 && !input->at_end) start_look(&input->look);
  // Text to convert a byte at a time is split as CSV is; UTF-16 comes as UTF-8.
  if (input->options.encoding == Encoding::latin1 ||
      input->options.encoding == Encoding::cp1252) {
    return read_split_records(input, CsvColumn{0}, true, block);
  }
  block->raw = true;
  block->column = kNoColumn;
  block->field_used = 0;
  block->first_line = input->lines + 1;
  std::memcpy(block->bytes, input->carry, input->carry_length);
  std::size_t length = input->carry_length;
  input->carry_length = 0;
  while (length < kBlockBytes) {
    std::size_t got = read_text(input, block->bytes + length, kBlockBytes - length);
    if (got == 0) break;
    length += got;
  }
  mark_line_ends(input, block->bytes, length);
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
      block->records[0] = line_record(*block, ++input->lines, 0, length);
      block->not_utf8 = bad_byte_at(block->bytes, 0, length, true) < length ? 1 : 0;
      skip_rest_of_line(input);
      return true;
    }
  }
  // No more lines than a block holds records: the rest waits too.
  std::size_t whole = end;
  std::size_t lines = count_line_feeds(block->bytes, whole, input->options.most_records, &end);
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

// Lines read in parts (line_parts.h).
namespace {

// The first CR or line feed in bytes[from, to), or to.
std::size_t next_line_end(const unsigned char* bytes, std::size_t from, std::size_t to) {
  if (from >= to) return to;
  const void* feed = std::memchr(bytes + from, '\n', to - from);
  std::size_t limit = feed != nullptr ? static_cast<const unsigned char*>(feed) - bytes : to;
  const void* cr = std::memchr(bytes + from, '\r', limit - from);
  return cr != nullptr ? static_cast<const unsigned char*>(cr) - bytes : limit;
}

// Where the line after the line end at bytes[end] starts.
std::size_t after_line_end(const LinePart& part, std::size_t end) {
  if (end >= part.size) return part.size;
  if (part.bytes[end] == '\r' && end + 1 < part.size && part.bytes[end + 1] == '\n') {
    return end + 2;
  }
  return end + 1;
}

// A block's copy of a part's bytes, its line ends as mark_line_ends leaves
// them: a CR alone becomes a line feed, a CR LF's is left for line_record;
// a CR on the copy's last byte ends its line (its line feed, if any, is
// passed over by the caller).
void mark_copied_line_ends(unsigned char* bytes, std::size_t length) {
  for (std::size_t k = 0; k < length; ++k) {
    const void* cr = std::memchr(bytes + k, '\r', length - k);
    if (cr == nullptr) return;
    k = static_cast<const unsigned char*>(cr) - bytes;
    if (k + 1 == length || bytes[k + 1] != '\n') bytes[k] = '\n';
  }
}

}  // namespace

void find_part_lines(const unsigned char* bytes, std::size_t size, bool file_ended,
                     std::size_t start, std::size_t end, bool start_known, LinePart* part) {
  *part = LinePart{bytes, size, file_ended, size, 0};
  std::size_t limit = std::min(end, size);
  if (start >= limit) return;
  std::size_t first = start;
  if (!start_known) {
    unsigned char before = bytes[start - 1];
    bool at_start = before == '\n' || (before == '\r' && bytes[start] != '\n');
    if (!at_start) first = after_line_end(*part, next_line_end(bytes, start, limit));
  }
  if (first >= limit) return;
  // A line starts after each line end in [first, limit - 1): after a line
  // feed, and after a CR alone.
  std::size_t counted_to;
  std::uint64_t lines = 1 + count_line_feeds(bytes + first, limit - 1 - first,
                                             static_cast<std::size_t>(-1), &counted_to);
  for (const void* cr = std::memchr(bytes + first, '\r', limit - 1 - first); cr != nullptr;) {
    const unsigned char* at = static_cast<const unsigned char*>(cr);
    if (at[1] != '\n') ++lines;
    std::size_t next = at + 1 - bytes;
    cr = next < limit - 1 ? std::memchr(at + 1, '\r', limit - 1 - next) : nullptr;
  }
  part->pos = first;
  part->lines = lines;
}

bool next_part_block(LinePart* part, std::uint64_t first_line, std::size_t most, Block* block) {
  if (part->lines == 0 || part->pos >= part->size) return false;
  std::size_t length = std::min(kBlockBytes, part->size - part->pos);
  block->column = kNoColumn;
  block->field_used = 0;
  block->first_line = first_line;
  std::memcpy(block->bytes, part->bytes + part->pos, length);
  mark_copied_line_ends(block->bytes, length);
  // Whole lines only, as the line reader has them: short of a full block,
  // the rest is the file's last line, counted without its line feed.
  std::size_t end = length;
  if (length == kBlockBytes) {
    while (end > 0 && block->bytes[end - 1] != '\n') --end;
  }
  if (end == 0) {
    // One line fills the block: its start is kept, the rest passed over.
    block->raw = false;
    block->count = 1;
    block->records[0] = line_record(*block, first_line, 0, length);
    block->not_utf8 = bad_byte_at(block->bytes, 0, length, true) < length ? 1 : 0;
    std::size_t line_end = next_line_end(part->bytes, part->pos + length, part->size);
    part->pos = after_line_end(*part, line_end);
    part->lines = line_end < part->size ? part->lines - 1 : 0;
    return true;
  }
  std::size_t whole = end;
  std::size_t lines = count_line_feeds(
      block->bytes, whole, static_cast<std::size_t>(std::min<std::uint64_t>(most, part->lines)),
      &end);
  if (end == whole && block->bytes[end - 1] != '\n') ++lines;
  block->raw = true;
  block->used = end;
  block->count = lines;
  part->pos += end;
  // A CR LF that the block's end split: its line feed is passed over.
  if (part->bytes[part->pos - 1] == '\r' && part->pos < part->size &&
      part->bytes[part->pos] == '\n') {
    ++part->pos;
  }
  part->lines -= std::min<std::uint64_t>(lines, part->lines);
  return true;
}
