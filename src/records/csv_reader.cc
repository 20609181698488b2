#include "csv_reader.h"
#include "csv_parts.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "header_names.h"
#include "text_encoding.h"
#include "text_source.h"
#include "utf8.h"

// CSV, as RFC 4180 has it: fields separated by the delimiter (a comma unless
// set), records by CR LF, LF or, as old spreadsheets end them, a CR alone; a
// field in double quotes may hold the delimiter, line breaks and doubled
// quotes. A quote inside an unquoted field, and text after a closing quote,
// are taken as they stand.
namespace {

constexpr int kEnd = -1;

// Read as UTF-8, the text's bytes that are not UTF-8 are found a buffer at
// a time, a word at a time where it is ASCII, never a byte at a time:
// input->next_bad is where the next one is in the text, and a record that
// takes it in has one. The start of a character that the buffer's end cuts
// short waits for the next buffer. (UTF-16 comes decoded into UTF-8, which
// has none.)
constexpr std::uint64_t kNoBad = ~std::uint64_t{0};

// Looks for the next byte that is not UTF-8 from the buffer's byte from on.
void find_not_utf8(InputFile* input, std::size_t from) {
  std::size_t tail;
  std::size_t k = first_not_utf8(input->buffer, from, input->length, &tail);
  input->next_bad = k < input->length ? input->buffer_at + k : kNoBad;
  input->bad_tail = tail;
  std::memcpy(input->tail_bytes, input->buffer + input->length - tail, tail);
}

// A new buffer: its bytes looked at, after the character the last one cut
// short, unless a byte that is not UTF-8 is still to be taken in by a
// record (the one being read, which takes in that character too).
void look_for_not_utf8(InputFile* input) {
  if (input->next_bad != kNoBad) {
    input->bad_tail = 0;
    return;
  }
  std::size_t from = 0;
  if (input->bad_tail > 0) {
    unsigned char character[4];
    std::size_t tail = input->bad_tail;
    std::memcpy(character, input->tail_bytes, tail);
    std::size_t n = tail;
    while (n < sizeof character && n - tail < input->length) {
      character[n] = input->buffer[n - tail];
      ++n;
    }
    std::size_t size;
    if (input->length > 0 && utf8_prefix(character, n, &size) && n < size) {
      // Still cut short: this buffer holds but a byte or two of it.
      std::memcpy(input->tail_bytes + tail, input->buffer, input->length);
      input->bad_tail = tail + input->length;
      return;
    }
    input->bad_tail = 0;
    if (input->length == 0 || !utf8_prefix(character, n, &size)) {
      input->next_bad = input->buffer_at - tail;
      return;
    }
    from = size - tail;
  }
  find_not_utf8(input, from);
}

int next_csv_byte(InputFile* input) {
  if (input->pos == input->length) {
    input->buffer_at += input->length;
    input->length = read_text(input, input->buffer, sizeof input->buffer);
    input->pos = 0;
    if (input->options.encoding == Encoding::utf8) look_for_not_utf8(input);
    if (input->length == 0) return kEnd;
  }
  return input->buffer[input->pos++];
}

// Where the next record starts in the text; a byte that is not UTF-8 before
// it, in the header, is passed over.
std::uint64_t record_start(InputFile* input) {
  std::uint64_t start = input->buffer_at + input->pos;
  if (input->next_bad < start) find_not_utf8(input, input->pos);
  return start;
}

// Whether the record read since start has a byte that is not UTF-8.
bool record_not_utf8(InputFile* input, std::uint64_t start) {
  std::uint64_t end = input->buffer_at + input->pos;
  if (input->next_bad < start || input->next_bad >= end) return false;
  find_not_utf8(input, input->pos);
  return true;
}

int peek_csv_byte(InputFile* input) {
  int c = next_csv_byte(input);
  if (c != kEnd) --input->pos;
  return c;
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
  *unclosed = false;
  int c = next_csv_byte(input);
  if (c == kEnd) return false;
  const int delimiter = lines ? kEnd : static_cast<unsigned char>(input->options.delimiter);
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

// A text being copied, as UTF-8, in at most room bytes: a character that does
// not fit whole cuts it there.
struct BoundedText {
  unsigned char* at;
  std::size_t length;
  std::size_t room;
  bool cut;
};

inline void add_char(BoundedText* text, const unsigned char* utf8, std::size_t size) {
  if (text->cut) return;
  if (text->length + size > text->room) {
    text->cut = true;
    return;
  }
  std::memcpy(text->at + text->length, utf8, size);
  text->length += size;
}

// A record's fields stored one after another in bytes[0, kKeptBytes), each
// up to kTextBytesChecked bytes, into fields[0, kKeptFields).
struct FieldStore {
  unsigned char* bytes;
  Field* fields;
  std::size_t used;   // bytes
  std::size_t count;  // fields seen, stored or not
  BoundedText field;  // the one being read
};

void start_store(FieldStore* store, unsigned char* bytes, Field* fields) {
  *store = FieldStore{bytes, fields, 0, 0,
                      BoundedText{bytes, 0, std::min(kTextBytesChecked, kKeptBytes), false}};
}

inline void store_char(FieldStore* store, std::size_t field, const unsigned char* utf8,
                            std::size_t size) {
  if (field < kKeptFields) add_char(&store->field, utf8, size);
}

void end_stored_field(FieldStore* store, std::size_t field) {
  store->count = field + 1;
  if (field >= kKeptFields) return;
  BoundedText& text = store->field;
  store->fields[field] = Field{static_cast<std::uint32_t>(store->used),
                              static_cast<std::uint16_t>(text.length), text.cut};
  store->used += text.length;
  text = BoundedText{store->bytes + store->used, 0,
                     std::min(kTextBytesChecked, kKeptBytes - store->used),
                  false};
}

}  // namespace

bool read_split_records(InputFile* input, const CsvColumn& column, bool lines, Block* block) {
  block->raw = false;
  block->count = 0;
  block->used = 0;
  block->field_used = 0;
  block->column = lines ? kNoColumn : column.index;
  block->not_utf8 = 0;
  const Encoding encoding = input->options.encoding;
  const bool keep = input->options.keep && !lines;
  // Room for the worst record, so that none is ever cut by a block's end.
  const std::size_t room = kTextBytesChecked + kBornBytesChecked + (keep ? kKeptBytes : 0);
  const std::size_t most = std::min(input->options.most_records, kBlockRecords);
  while (block->count < most && block->used + room <= kBlockBytes &&
         (!keep || block->field_used + kKeptFields <= kBlockFields)) {
    // A part's records are those that start in it.
    if (input->buffer_at + input->pos >= input->options.stop_at) break;
    std::uint64_t line = input->lines + 1;
    BoundedText text{block->bytes + block->used, 0, kTextBytesChecked, false};
    // Kept fields wait after the text's room, and close up to it after.
    unsigned char* fields_at = text.at + kTextBytesChecked;
    FieldStore store;
    start_store(&store, fields_at, block->fields + block->field_used);
    unsigned char born[kBornBytesChecked];
    std::size_t born_length = 0;
    bool unclosed = false;
    std::uint64_t start = record_start(input);
    bool any = parse_csv_record(
        input, lines, &unclosed,
        [&](std::size_t field, unsigned char byte) {
          unsigned char utf8[3];
          std::size_t size = to_utf8(encoding, byte, utf8);
          if (field == column.index) add_char(&text, utf8, size);
          if (field == column.born) {
            if (born_length < kBornBytesChecked) born[born_length] = byte;
            ++born_length;
          }
          if (keep) store_char(&store, field, utf8, size);
        },
        [&](std::size_t field) {
          if (keep) end_stored_field(&store, field);
        });
    if (!any) break;
    if (record_not_utf8(input, start)) ++block->not_utf8;
    Record& r = block->records[block->count++];
    r = Record{line, static_cast<std::uint32_t>(block->used), static_cast<std::uint16_t>(text.length),
               text.cut, unclosed, 0, 0, 0, 0, false};
    block->used += text.length;
    if (keep) {
      std::memmove(block->bytes + block->used, fields_at, store.used);
      std::size_t count = std::min(store.count, kKeptFields);
      for (std::size_t k = 0; k < count; ++k) {
        store.fields[k].offset += static_cast<std::uint32_t>(block->used);
      }
      r.first_field = static_cast<std::uint32_t>(block->field_used);
      r.field_count = static_cast<std::uint16_t>(count);
      r.more_fields = store.count > kKeptFields;
      block->field_used += count;
      block->used += store.used;
    }
    if (born_length > 0) {
      std::size_t born_stored = std::min(born_length, kBornBytesChecked);
      std::memcpy(block->bytes + block->used, born, born_stored);
      r.born_offset = static_cast<std::uint32_t>(block->used);
      r.born_length = born_length > kBornBytesChecked ? kBornTooLong
                                                      : static_cast<std::uint8_t>(born_length);
      block->used += born_stored;
    }
  }
  return block->count > 0;
}

bool read_csv_header(InputFile* input, const char* name, const char* born_name,
                     CsvColumn* column, CsvHeader* header, const char** missing) {
  NameMatch matches[] = {start_match(name), start_match(born_name)};
  const Encoding encoding = input->options.encoding;
  FieldStore store;
  start_store(&store, header->bytes, header->fields);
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
        store_char(&store, field, utf8, size);
      },
      [&](std::size_t field) {
        match_field_end(&matches[0], field);
        match_field_end(&matches[1], field);
        end_stored_field(&store, field);
      });
  header->count = header->any ? std::min(store.count, kKeptFields) : 0;
  header->more_fields = store.count > kKeptFields;
  std::size_t* found_at[] = {&column->index, &column->born};
  for (int k = 0; k < 2; ++k) {
    const NameMatch& m = matches[k];
    std::size_t found = matched_field(m);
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
  if (input->options.header && !input->header_read) skip_csv_header(input);
  return read_split_records(input, column, false, block);
}

// CSV read in parts (csv_parts.h): a part's bytes are looked at eight at a
// time, as a word, for its quotes, line feeds and CRs; a quote's bytes
// around it are read where it is. The bytes past a part's end are never
// in a word, nor those before its start.
namespace {

constexpr std::size_t kNowhere = ~std::size_t{0};

// Sixteen bytes at a time, as the processor's vectors hold them (GCC's
// and Clang's vector types, on any processor), and their halves as words,
// the first byte in a word's low byte.
typedef unsigned char Bytes16 __attribute__((vector_size(16)));
typedef signed char Marks16 __attribute__((vector_size(16)));

inline Bytes16 splat(unsigned char byte) {
  return Bytes16{byte, byte, byte, byte, byte, byte, byte, byte,
                 byte, byte, byte, byte, byte, byte, byte, byte};
}

// 0x80 in each byte of half h of marks (0 or 0xFF a byte) that is marked.
inline std::uint64_t half_marks(Marks16 marks, int h) {
  std::uint64_t word;
  std::memcpy(&word, reinterpret_cast<const unsigned char*>(&marks) + 8 * h, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word & 0x8080808080808080u;
}

inline bool any_marked(Marks16 marks) { return (half_marks(marks, 0) | half_marks(marks, 1)) != 0; }

// A walk through the quotes from one start: its state, and the quote it
// took in already as the second of a doubled one.
struct QuoteWalk {
  QuoteState state;
  std::size_t taken;
};

// The walk past the quote at q (from the unquoted or quoted state); a
// quoted field's quote on to - 1 leaves it quote_seen, and it takes no more.
inline void take_quote(const unsigned char* bytes, std::size_t q, std::size_t to,
                       unsigned char delim, QuoteWalk* walk) {
  if (q == walk->taken) return;
  if (walk->state == QuoteState::quoted) {
    if (q + 1 == to) {
      walk->state = QuoteState::quote_seen;
    } else if (bytes[q + 1] == '"') {
      // A doubled quote stays inside; one alone closes the field.
      walk->taken = q + 1;
    } else {
      walk->state = QuoteState::unquoted;
    }
    return;
  }
  // Outside quotes, a quote opens a field only at its start.
  unsigned char before = q > 0 ? bytes[q - 1] : '\n';
  if (before == delim || before == '\n' || before == '\r') walk->state = QuoteState::quoted;
}

// The walks (one or two) through bytes[from, to), each from its state at
// from; two that meet go on as one. *line_feeds and *lone_cr as
// csv_parts.h has them, when wanted.
void walk_quotes(const unsigned char* bytes, std::size_t size, std::size_t from, std::size_t to,
                 unsigned char delim, QuoteWalk* walks, int count, std::uint64_t* line_feeds,
                 bool* lone_cr) {
  const int wanted = count;
  std::uint64_t feeds = 0;
  bool lone = false;
  const Bytes16 quote = splat('"');
  const Bytes16 feed = splat('\n');
  const Bytes16 cr = splat('\r');
  // Line feeds counted a byte a lane, summed before a lane can overflow.
  Bytes16 lane_feeds = splat(0);
  int in_lanes = 0;
  for (std::size_t pos = from; pos < to; pos += 16) {
    Bytes16 chunk;
    std::size_t n = std::min<std::size_t>(16, to - pos);
    if (n == 16) {
      std::memcpy(&chunk, bytes + pos, 16);
    } else {
      // The part's last bytes, and zeros after them.
      unsigned char last[16] = {};
      std::memcpy(last, bytes + pos, n);
      std::memcpy(&chunk, last, 16);
    }
    Marks16 quotes = chunk == quote;
    if (line_feeds != nullptr) {
      Marks16 feed_marks = chunk == feed;
      lane_feeds -= reinterpret_cast<Bytes16>(feed_marks);
      if (++in_lanes == 255) {
        for (int k = 0; k < 16; ++k) feeds += lane_feeds[k];
        lane_feeds = splat(0);
        in_lanes = 0;
      }
      Marks16 crs = chunk == cr;
      if (!lone && any_marked(crs)) {
        for (int h = 0; h < 2 && !lone; ++h) {
          // A CR before a line feed in the same word is no CR alone; the
          // word's last byte's next is looked at where it is.
          std::uint64_t alone = half_marks(crs, h) & ~(half_marks(feed_marks, h) >> 8);
          for (; alone != 0 && !lone; alone &= alone - 1) {
            std::size_t at = pos + 8 * h + static_cast<std::size_t>(std::countr_zero(alone)) / 8;
            lone = at + 1 >= size || bytes[at + 1] != '\n';
          }
        }
      }
    }
    if (!any_marked(quotes)) continue;
    for (int h = 0; h < 2; ++h) {
      for (std::uint64_t marks = half_marks(quotes, h); marks != 0; marks &= marks - 1) {
        std::size_t q = pos + 8 * h + static_cast<std::size_t>(std::countr_zero(marks)) / 8;
        take_quote(bytes, q, to, delim, &walks[0]);
        if (count == 2) {
          take_quote(bytes, q, to, delim, &walks[1]);
          if (walks[0].state == walks[1].state && walks[0].taken == walks[1].taken) count = 1;
        }
      }
    }
  }
  for (int k = 0; k < 16; ++k) feeds += lane_feeds[k];
  // Walks that met end as one.
  if (count < wanted) walks[1] = walks[0];
  if (line_feeds != nullptr) {
    *line_feeds = feeds;
    *lone_cr = lone;
  }
}

}  // namespace

QuoteState scan_quotes(const unsigned char* bytes, std::size_t size, std::size_t from,
                       std::size_t to, QuoteState state, char delimiter) {
  std::size_t pos = from;
  if (state == QuoteState::quote_seen) {
    if (pos >= to) return state;
    if (bytes[pos] == '"') {
      state = QuoteState::quoted;
      ++pos;
    } else {
      state = QuoteState::unquoted;
    }
  }
  QuoteWalk walk{state, kNowhere};
  walk_quotes(bytes, size, pos, to, static_cast<unsigned char>(delimiter), &walk, 1, nullptr,
              nullptr);
  return walk.state;
}

CsvPartScan scan_csv_part(const unsigned char* bytes, std::size_t size, std::size_t from,
                          std::size_t to, bool both, char delimiter) {
  QuoteWalk walks[2] = {{QuoteState::unquoted, kNowhere}, {QuoteState::quoted, kNowhere}};
  CsvPartScan scan{};
  walk_quotes(bytes, size, from, to, static_cast<unsigned char>(delimiter), walks, both ? 2 : 1,
              &scan.line_feeds, &scan.lone_cr);
  scan.after_unquoted = walks[0].state;
  scan.after_quoted = both ? walks[1].state : QuoteState::unquoted;
  return scan;
}

QuoteState walk_csv(const unsigned char* bytes, std::size_t size, std::size_t from,
                    std::size_t to, QuoteState state, char delimiter, bool first_only,
                    std::uint64_t* lines, std::size_t* first) {
  const unsigned char delim = static_cast<unsigned char>(delimiter);
  // Outside quotes: at a field's start, or inside one.
  enum { field_start, in_field, quoted } at = quoted;
  *lines = 0;
  *first = to;
  std::size_t pos = from;
  if (state == QuoteState::unquoted) {
    unsigned char before = from > 0 ? bytes[from - 1] : '\n';
    if (before == '\n' || (before == '\r' && (from >= size || bytes[from] != '\n'))) {
      *first = from;
      if (first_only) return state;
      at = field_start;
    } else if (before == '\r') {
      // A CR LF's line feed, where its line end is counted: the record
      // starts after it.
      pos = from + 1;
      if (from < to) ++*lines;
      if (pos <= to) *first = pos;
      if (first_only) return state;
      at = field_start;
    } else {
      at = before == delim ? field_start : in_field;
    }
  } else if (state == QuoteState::quote_seen) {
    if (pos >= to) return state;
    if (bytes[pos] == '"') {
      ++pos;
    } else {
      at = in_field;
    }
  }
  bool found_first = *first != to;
  while (pos < to) {
    unsigned char c = bytes[pos];
    if (at == quoted) {
      if (c == '"') {
        if (pos + 1 == to) return QuoteState::quote_seen;
        if (pos + 1 < size && bytes[pos + 1] == '"') {
          pos += 2;
          continue;
        }
        at = in_field;
      } else if (c == '\n') {
        ++*lines;
      }
      ++pos;
      continue;
    }
    if (c == '"' && at == field_start) {
      at = quoted;
      ++pos;
      continue;
    }
    if (c == delim) {
      at = field_start;
      ++pos;
      continue;
    }
    if (c == '\n' || c == '\r') {
      // A CR LF's line end is counted at its line feed, as inside quotes.
      std::size_t next = pos + 1;
      if (c == '\r' && next < size && bytes[next] == '\n') {
        ++next;
        if (pos + 1 < to) ++*lines;
      } else {
        ++*lines;
      }
      if (!found_first && next <= to) {
        *first = next;
        found_first = true;
        if (first_only) return QuoteState::unquoted;
      }
      at = field_start;
      pos = next;
      continue;
    }
    at = in_field;
    ++pos;
  }
  return at == quoted ? QuoteState::quoted : QuoteState::unquoted;
}
