#include "input.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "text_encoding.h"

namespace {

// Reads the FILE's next bytes into buf[0..size); 0 once its reads are over.
std::size_t read_source(InputFile* input, unsigned char* buf, std::size_t size) {
  if (input->source_ended || size == 0) return 0;
  int error = 0;
  std::size_t got = input->read(input->stream, buf, size, &error);
  input->bytes_read += got;
  if (got == 0) {
    input->source_ended = true;
    if (error == EINTR) {
      input->cut_short = true;
    } else {
      input->read_error = error;
    }
  }
  return got;
}

// Hands on bytes decoded, or kept back, before; how many.
std::size_t take_pending(InputFile* input, unsigned char* buf, std::size_t size) {
  std::size_t n = std::min(size, input->decoded_length - input->decoded_pos);
  std::memcpy(buf, input->decoded + input->decoded_pos, n);
  input->decoded_pos += n;
  return n;
}

// A code point into out as UTF-8; its length.
std::size_t put_code_point(std::uint32_t code, unsigned char* out) {
  if (code < 0x80) {
    out[0] = static_cast<unsigned char>(code);
    return 1;
  }
  if (code < 0x800) {
    out[0] = static_cast<unsigned char>(0xC0 | code >> 6);
    out[1] = static_cast<unsigned char>(0x80 | (code & 0x3F));
    return 2;
  }
  if (code < 0x10000) {
    out[0] = static_cast<unsigned char>(0xE0 | code >> 12);
    out[1] = static_cast<unsigned char>(0x80 | (code >> 6 & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | (code & 0x3F));
    return 3;
  }
  out[0] = static_cast<unsigned char>(0xF0 | code >> 18);
  out[1] = static_cast<unsigned char>(0x80 | (code >> 12 & 0x3F));
  out[2] = static_cast<unsigned char>(0x80 | (code >> 6 & 0x3F));
  out[3] = static_cast<unsigned char>(0x80 | (code & 0x3F));
  return 4;
}

// Decodes the whole UTF-16 characters of input->raw into input->decoded;
// the start of one waits for the next read, but at the end of the input. A
// surrogate without its other half, and an odd last byte, are U+FFFD. Two
// bytes become at most three, four at most four.
void decode_utf16(InputFile* input) {
  constexpr std::uint32_t kReplacement = 0xFFFD;
  const bool le = input->decoding == Decoding::utf16le;
  const unsigned char* raw = input->raw;
  const std::size_t length = input->raw_length;
  auto unit = [&](std::size_t at) -> std::uint32_t {
    return le ? raw[at] | raw[at + 1] << 8 : raw[at] << 8 | raw[at + 1];
  };
  std::size_t k = 0;
  std::size_t out = 0;
  while (k + 2 <= length) {
    std::uint32_t code = unit(k);
    if (code >= 0xD800 && code <= 0xDBFF) {
      if (k + 4 > length && !input->source_ended) break;
      std::uint32_t low = k + 4 <= length ? unit(k + 2) : 0;
      if (low >= 0xDC00 && low <= 0xDFFF) {
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        k += 2;
      } else {
        code = kReplacement;
      }
    } else if (code >= 0xDC00 && code <= 0xDFFF) {
      code = kReplacement;
    }
    k += 2;
    out += put_code_point(code, input->decoded + out);
  }
  if (input->source_ended && k < length) {
    out += put_code_point(kReplacement, input->decoded + out);
    k = length;
  }
  input->raw_length = length - k;
  std::memmove(input->raw, raw + k, input->raw_length);
  input->decoded_pos = 0;
  input->decoded_length = out;
}

// UTF-16 as UTF-8: decoded a chunk at a time, handed on as asked for.
std::size_t read_utf16(InputFile* input, unsigned char* buf, std::size_t size) {
  while (input->decoded_pos == input->decoded_length) {
    if (input->source_ended && input->raw_length == 0) return 0;
    std::size_t got = read_source(input, input->raw + input->raw_length,
                                  sizeof input->raw - input->raw_length);
    input->raw_length += got;
    decode_utf16(input);
  }
  return take_pending(input, buf, size);
}

// How the FILE is decoded: looks at its first two bytes for UTF-16's byte
// order mark, unless the encoding says. Those bytes wait to be handed on.
void choose_decoding(InputFile* input) {
  switch (input->encoding) {
    case Encoding::latin1:
    case Encoding::cp1252: input->decoding = Decoding::bytes; return;
    case Encoding::utf16le: input->decoding = Decoding::utf16le; return;
    case Encoding::utf16be: input->decoding = Decoding::utf16be; return;
    case Encoding::utf8:
    case Encoding::utf16: break;
  }
  unsigned char* start = input->raw;
  std::size_t length = 0;
  while (length < 2) {
    std::size_t got = read_source(input, start + length, 2 - length);
    if (got == 0) break;
    length += got;
  }
  bool le = length == 2 && start[0] == 0xFF && start[1] == 0xFE;
  bool be = length == 2 && start[0] == 0xFE && start[1] == 0xFF;
  if (le || be || input->encoding == Encoding::utf16) {
    // The mark is decoded too: U+FEFF, UTF-8's mark, skipped as that is.
    input->decoding = be ? Decoding::utf16be : Decoding::utf16le;
    input->raw_length = length;
    return;
  }
  input->decoding = Decoding::bytes;
  std::memcpy(input->decoded, start, length);
  input->decoded_pos = 0;
  input->decoded_length = length;
}

// Reads more of the file into buf[0..size), as UTF-8 when it is UTF-16;
// returns how many bytes came, 0 at the end.
std::size_t read_more(InputFile* input, unsigned char* buf, std::size_t size) {
  if (input->at_end || size == 0) return 0;
  if (input->decoding == Decoding::undecided) choose_decoding(input);
  for (;;) {
    std::size_t got = 0;
    if (input->decoding != Decoding::bytes) {
      got = read_utf16(input, buf, size);
    } else if (input->decoded_pos < input->decoded_length) {
      got = take_pending(input, buf, size);
    } else {
      got = read_source(input, buf, size);
    }
    if (got == 0) {
      input->at_end = true;
      return 0;
    }
    if (!input->lf_ends_cr) return got;
    // The line feed of a CR LF whose CR ended the last bytes read.
    input->lf_ends_cr = false;
    if (buf[0] != '\n') return got;
    std::memmove(buf, buf + 1, got - 1);
    if (got > 1) return got - 1;
  }
}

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
    std::size_t got = read_more(input, input->carry, sizeof input->carry);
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
  input->source_ended = false;
  input->lf_ends_cr = false;
  input->decoding = Decoding::undecided;
  input->raw_length = 0;
  input->decoded_pos = 0;
  input->decoded_length = 0;
  input->cut_short = false;
  input->read_error = 0;
  input->bytes_read = 0;
  input->carry_length = 0;
  input->pos = 0;
  input->length = 0;
  input->most_records = kBlockRecords;
  input->delimiter = ',';
  input->encoding = Encoding::utf8;
  input->keep = false;
  input->header = true;
  input->header_read = false;
  input->mark_checked = false;
}

Record line_record(const Block& block, std::uint64_t line, std::size_t offset,
                   std::size_t length) {
  // A line feed's carriage return is part of the line end.
  if (length > 0 && block.bytes[offset + length - 1] == '\r') --length;
  return Record{line, static_cast<std::uint32_t>(offset),
                static_cast<std::uint16_t>(std::min(length, kInputKept)), length > kInputKept,
                false, 0, 0, 0, 0, false};
}

namespace {
bool read_records(InputFile* input, const CsvColumn& column, bool lines, Block* block);
constexpr unsigned char kByteOrderMark[] = {0xEF, 0xBB, 0xBF};
}  // namespace

bool read_line_block(InputFile* input, Block* block) {
  // Text to convert a byte at a time is split as CSV is; UTF-16 comes as UTF-8.
  if (input->encoding == Encoding::latin1 || input->encoding == Encoding::cp1252) {
    return read_records(input, CsvColumn{0}, true, block);
  }
  block->raw = true;
  block->column = kNoColumn;
  block->field_used = 0;
  block->first_line = input->lines + 1;
  std::memcpy(block->bytes, input->carry, input->carry_length);
  std::size_t length = input->carry_length;
  input->carry_length = 0;
  while (length < kBlockBytes) {
    std::size_t got = read_more(input, block->bytes + length, kBlockBytes - length);
    if (got == 0) break;
    length += got;
  }
  if (!input->mark_checked) {
    input->mark_checked = true;
    if (length >= sizeof kByteOrderMark &&
        std::memcmp(block->bytes, kByteOrderMark, sizeof kByteOrderMark) == 0) {
      length -= sizeof kByteOrderMark;
      std::memmove(block->bytes, block->bytes + sizeof kByteOrderMark, length);
    }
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


// CSV, as RFC 4180 has it: fields separated by the delimiter (a comma unless
// set), records by CR LF, LF or, as old spreadsheets end them, a CR alone; a
// field in double quotes may hold the delimiter, line breaks and doubled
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

// Spreadsheets start a UTF-8 file with a byte order mark: skipped, however
// few bytes each read gives.
void skip_byte_order_mark(InputFile* input) {
  input->mark_checked = true;
  while (input->length - input->pos < sizeof kByteOrderMark && !input->at_end) {
    input->length -= input->pos;
    std::memmove(input->buffer, input->buffer + input->pos, input->length);
    input->pos = 0;
    input->length += read_more(input, input->buffer + input->length,
                               sizeof input->buffer - input->length);
  }
  if (input->length - input->pos >= sizeof kByteOrderMark &&
      std::memcmp(input->buffer + input->pos, kByteOrderMark, sizeof kByteOrderMark) == 0) {
    input->pos += sizeof kByteOrderMark;
  }
}

// Parses one record, handing each byte of its fields' texts to
// on_byte(field, byte) and the end of each field to on_field_end(field).
// With lines, a record is a line: one field, no quotes. False at the end of
// the input before any byte of a record, and when the reading was cut short
// before the record's end. *unclosed is set when the input ended inside a
// quoted field.
template <typename OnByte, typename OnFieldEnd>
bool parse_csv_record(InputFile* input, bool lines, bool* unclosed, OnByte on_byte,
                      OnFieldEnd on_field_end) {
  if (!input->mark_checked) skip_byte_order_mark(input);
  *unclosed = false;
  int c = next_csv_byte(input);
  if (c == kEnd) return false;
  const int delimiter = lines ? kEnd : static_cast<unsigned char>(input->delimiter);
  const int quote = lines ? kEnd : '"';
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
    if (field_start && c == quote) {
      quoted = true;
      field_start = false;
      continue;
    }
    if (c == delimiter) {
      on_field_end(field);
      ++field;
      field_start = true;
      continue;
    }
    if (c == '\n') break;
    // As for lines, a carriage return ends a record, alone or before a line
    // feed.
    if (c == '\r') {
      if (peek_csv_byte(input) == '\n') next_csv_byte(input);
      break;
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

// A text being kept, as UTF-8, in at most room bytes: a character that does
// not fit whole cuts it there.
struct KeptText {
  unsigned char* at;
  std::size_t length;
  std::size_t room;
  bool cut;
};

inline void keep_char(KeptText* text, const unsigned char* utf8, std::size_t size) {
  if (text->cut) return;
  if (text->length + size > text->room) {
    text->cut = true;
    return;
  }
  std::memcpy(text->at + text->length, utf8, size);
  text->length += size;
}

// A record's fields kept one after another in bytes[0, kKeptBytes), each
// up to kInputKept bytes, into fields[0, kKeptFields).
struct KeptFields {
  unsigned char* bytes;
  Field* fields;
  std::size_t used;   // bytes
  std::size_t count;  // fields seen, kept or not
  KeptText field;     // the one being read
};

void start_fields(KeptFields* kept, unsigned char* bytes, Field* fields) {
  *kept = KeptFields{bytes, fields, 0, 0, KeptText{bytes, 0, std::min(kInputKept, kKeptBytes), false}};
}

inline void keep_field_char(KeptFields* kept, std::size_t field, const unsigned char* utf8,
                            std::size_t size) {
  if (field < kKeptFields) keep_char(&kept->field, utf8, size);
}

void end_kept_field(KeptFields* kept, std::size_t field) {
  kept->count = field + 1;
  if (field >= kKeptFields) return;
  KeptText& text = kept->field;
  kept->fields[field] = Field{static_cast<std::uint32_t>(kept->used),
                              static_cast<std::uint16_t>(text.length), text.cut};
  kept->used += text.length;
  text = KeptText{kept->bytes + kept->used, 0, std::min(kInputKept, kKeptBytes - kept->used),
                  false};
}

// Whether a header's field is a name, as its bytes come: exactly, and
// ignoring ASCII case and the spaces and tabs around both.
struct NameMatch {
  const char* name;  // nullptr: not looked for
  std::size_t length;
  const char* loose;  // the name without the spaces around it
  std::size_t loose_length;
  std::size_t at;  // bytes of the field so far
  bool exact;      // the field so far is the start of the name
  std::size_t loose_at;
  bool loose_same;
  std::size_t exact_field;  // the first that matched, or kNoColumn
  std::size_t loose_field;
};

bool is_blank(unsigned char c) { return c == ' ' || c == '\t'; }

unsigned char lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

NameMatch start_match(const char* name) {
  NameMatch m{name, 0, name, 0, 0, true, 0, true, kNoColumn, kNoColumn};
  if (name == nullptr) return m;
  m.length = std::strlen(name);
  std::size_t from = 0, to = m.length;
  while (from < to && is_blank(static_cast<unsigned char>(name[from]))) ++from;
  while (to > from && is_blank(static_cast<unsigned char>(name[to - 1]))) --to;
  m.loose = name + from;
  m.loose_length = to - from;
  return m;
}

inline void match_byte(NameMatch* m, unsigned char c) {
  if (m->name == nullptr) return;
  m->exact = m->exact && m->at < m->length && static_cast<unsigned char>(m->name[m->at]) == c;
  ++m->at;
  if (!m->loose_same) return;
  if (m->loose_at < m->loose_length &&
      lower(c) == lower(static_cast<unsigned char>(m->loose[m->loose_at]))) {
    ++m->loose_at;
  } else if (!is_blank(c) || (m->loose_at != 0 && m->loose_at != m->loose_length)) {
    m->loose_same = false;
  }
}

void match_field_end(NameMatch* m, std::size_t field) {
  if (m->name == nullptr) return;
  if (m->exact && m->at == m->length && m->exact_field == kNoColumn) m->exact_field = field;
  if (m->loose_same && m->loose_at == m->loose_length && m->loose_field == kNoColumn) {
    m->loose_field = field;
  }
  m->at = 0;
  m->exact = true;
  m->loose_at = 0;
  m->loose_same = true;
}

// Fills *block with records: CSV ones, or with lines each line as one.
bool read_records(InputFile* input, const CsvColumn& column, bool lines, Block* block) {
  block->raw = false;
  block->count = 0;
  block->used = 0;
  block->field_used = 0;
  block->column = lines ? kNoColumn : column.index;
  const Encoding encoding = input->encoding;
  const bool keep = input->keep && !lines;
  // Room for the worst record, so that none is ever cut by a block's end.
  const std::size_t room = kInputKept + kBornKept + (keep ? kKeptBytes : 0);
  const std::size_t most = std::min(input->most_records, kBlockRecords);
  while (block->count < most && block->used + room <= kBlockBytes &&
         (!keep || block->field_used + kKeptFields <= kBlockFields)) {
    std::uint64_t line = input->lines + 1;
    KeptText text{block->bytes + block->used, 0, kInputKept, false};
    // Kept fields wait after the text's room, and close up to it after.
    unsigned char* fields_at = text.at + kInputKept;
    KeptFields kept;
    start_fields(&kept, fields_at, block->fields + block->field_used);
    unsigned char born[kBornKept];
    std::size_t born_length = 0;
    bool unclosed = false;
    bool any = parse_csv_record(
        input, lines, &unclosed,
        [&](std::size_t field, unsigned char byte) {
          unsigned char utf8[3];
          std::size_t size = to_utf8(encoding, byte, utf8);
          if (field == column.index) keep_char(&text, utf8, size);
          if (field == column.born) {
            if (born_length < kBornKept) born[born_length] = byte;
            ++born_length;
          }
          if (keep) keep_field_char(&kept, field, utf8, size);
        },
        [&](std::size_t field) {
          if (keep) end_kept_field(&kept, field);
        });
    if (!any) break;
    Record& r = block->records[block->count++];
    r = Record{line, static_cast<std::uint32_t>(block->used), static_cast<std::uint16_t>(text.length),
               text.cut, unclosed, 0, 0, 0, 0, false};
    block->used += text.length;
    if (keep) {
      std::memmove(block->bytes + block->used, fields_at, kept.used);
      std::size_t count = std::min(kept.count, kKeptFields);
      for (std::size_t k = 0; k < count; ++k) {
        kept.fields[k].offset += static_cast<std::uint32_t>(block->used);
      }
      r.first_field = static_cast<std::uint32_t>(block->field_used);
      r.field_count = static_cast<std::uint16_t>(count);
      r.more_fields = kept.count > kKeptFields;
      block->field_used += count;
      block->used += kept.used;
    }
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

}  // namespace

bool read_csv_header(InputFile* input, const char* name, const char* born_name,
                     CsvColumn* column, CsvHeader* header, const char** missing) {
  NameMatch matches[] = {start_match(name), start_match(born_name)};
  const Encoding encoding = input->encoding;
  KeptFields kept;
  start_fields(&kept, header->bytes, header->fields);
  input->header_read = true;
  bool unclosed = false;
  header->any = parse_csv_record(
      input, false, &unclosed,
      [&](std::size_t field, unsigned char byte) {
        unsigned char utf8[3];
        std::size_t size = to_utf8(encoding, byte, utf8);
        for (std::size_t k = 0; k < size; ++k) {
          match_byte(&matches[0], utf8[k]);
          match_byte(&matches[1], utf8[k]);
        }
        keep_field_char(&kept, field, utf8, size);
      },
      [&](std::size_t field) {
        match_field_end(&matches[0], field);
        match_field_end(&matches[1], field);
        end_kept_field(&kept, field);
      });
  header->count = header->any ? std::min(kept.count, kKeptFields) : 0;
  header->more_fields = kept.count > kKeptFields;
  std::size_t* found_at[] = {&column->index, &column->born};
  for (int k = 0; k < 2; ++k) {
    const NameMatch& m = matches[k];
    std::size_t found = m.exact_field != kNoColumn ? m.exact_field : m.loose_field;
    if (m.name == nullptr) continue;
    if (!header->any || found == kNoColumn) {
      *missing = m.name;
      return false;
    }
    *found_at[k] = found;
  }
  return header->any;
}

bool skip_csv_header(InputFile* input) {
  input->header_read = true;
  bool unclosed;
  return parse_csv_record(input, false, &unclosed, [](std::size_t, unsigned char) {},
                          [](std::size_t) {});
}

bool read_csv_block(InputFile* input, const CsvColumn& column, Block* block) {
  if (input->header && !input->header_read) skip_csv_header(input);
  return read_records(input, column, false, block);
}
