/*
 * Turns judged records into output bytes. append_header and append_row first reserve room for the
 * largest text they may write, then chain the put helpers: each writes at a bare pointer, tests no
 * bound and returns the pointer past its last byte. A helper that came to write more would
 * therefore need a larger reservation in its caller. TSV and CSV rows share one path and differ in
 * separator, escaping and line end, while a JSON row is built by put_json_row. The buffer's size
 * moves only once a row or header is complete, so a failed reservation leaves the earlier rows as
 * they were.
 */
#include "rows.h"

#include <cstdlib>
#include <cstring>

namespace {

// The most a text grows when the format writes it: JSON's \u00XX for a
// byte, and the quotes around it.
constexpr std::size_t kMostGrowth = 6;

// Makes room for more bytes past size, doubling so that many appends cost few copies. With
// capacity 65536, size 60000 and more 10000, 5536 bytes are free, so wanted becomes 131072. The
// data may move: a pointer into it taken before this call is stale after it.
bool reserve_rows(RowBuffer* rows, std::size_t more) {
  if (rows->capacity - rows->size >= more) return true;
  std::size_t wanted = rows->capacity == 0 ? 64 * 1024 : rows->capacity;
  while (wanted - rows->size < more) wanted *= 2;
  // The old pointer is kept until the result is known: when realloc fails, the old block is still
  // allocated and still belongs to rows. For an empty buffer, data is null and this acts as
  // malloc.
  void* grown = std::realloc(rows->data, wanted);
  if (grown == nullptr) return false;
  rows->data = static_cast<char*>(grown);
  rows->capacity = wanted;
  return true;
}

char* put(char* at, const char* text, std::size_t length) {
  std::memcpy(at, text, length);
  return at + length;
}

char* put(char* at, const char* text) { return put(at, text, std::strlen(text)); }

// A name of a fixed table, its length known before the run.
template <std::size_t N>
struct NameLengths {
  std::size_t length[N];
};

template <std::size_t N>
constexpr NameLengths<N> name_lengths(const char* const (&names)[N]) {
  // The zeros matter: each length is counted up in place from 0.
  NameLengths<N> lengths{};
  for (std::size_t k = 0; k < N; ++k) {
    while (names[k][lengths.length[k]] != '\0') ++lengths.length[k];
  }
  return lengths;
}

// Worked out at compile time, so writing one of these names in a row needs no strlen.
constexpr auto kVerdictLengths = name_lengths(kVerdictNames);
constexpr auto kTodayLengths = name_lengths(kTodayNames);

// verdict indexes both tables untested, so it must be one of kVerdictNames' own indexes.
char* put_verdict(char* at, int verdict) {
  return put(at, kVerdictNames[verdict], kVerdictLengths.length[verdict]);
}

char* put_today(char* at, int today) {
  return put(at, kTodayNames[today], kTodayLengths.length[today]);
}

// "00" to "99": two digits a division, as a row writes a dozen fields of them.
struct DigitPairs {
  char text[200];
};

constexpr DigitPairs digit_pairs() {
  DigitPairs pairs{};
  for (int k = 0; k < 100; ++k) {
    // The pair for k starts at 2 * k: 47 puts '4' at 94 and '7' at 95.
    pairs.text[2 * k] = static_cast<char>('0' + k / 10);
    pairs.text[2 * k + 1] = static_cast<char>('0' + k % 10);
  }
  return pairs;
}
constexpr DigitPairs kDigitPairs = digit_pairs();

// value must be below 100: a larger one reads past the table.
char* put_pair(char* at, unsigned value) {
  std::memcpy(at, kDigitPairs.text + 2 * value, 2);
  return at + 2;
}

// Exactly width (2, 3 or 4) digits of value.
char* put_digits(char* at, unsigned value, int width) {
  // Leading zeros are kept: 7 gives '0' and then the pair "07", so "007". From 1000 on, the first
  // character would no longer be a digit.
  if (width == 3) {
    *at++ = static_cast<char>('0' + value / 100);
    return put_pair(at, value % 100);
  }
  // Width 2 skips this and writes just the last pair. At width 4 the digits above the fourth are
  // dropped: 12345 gives "2345".
  if (width == 4) at = put_pair(at, value / 100 % 100);
  return put_pair(at, value % 100);
}

char* put_number(char* at, unsigned long long value) {
  // The largest 64-bit value has 20 digits, so 24 is enough.
  char digits[24];
  int n = 0;
  // The digits come out last first, 305 as 5, 0, 3, and are then copied backwards. Testing at the
  // end lets 0 write its one digit.
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) *at++ = digits[--n];
  return at;
}

// The bytes each format writes as they stand, a table each: most texts are
// all such bytes, and are copied without a test per kind of byte.
struct PlainBytes {
  bool tsv[256];
  bool csv[256];   // needs no quotes around its field
  bool json[256];  // ASCII that needs no escape
};

constexpr PlainBytes plain_bytes() {
  PlainBytes plain{};
  for (int c = 0; c < 256; ++c) {
    // Bytes from 0x80 up are plain in TSV and CSV, which pass them on whether or not they form
    // UTF-8. In JSON they are not plain, so that put_json gets to check them.
    plain.tsv[c] = c != '\\' && c != '\t' && c != '\r' && c != '\n';
    plain.csv[c] = c != ',' && c != '"' && c != '\r' && c != '\n';
    plain.json[c] = c >= 0x20 && c < 0x80 && c != '"' && c != '\\';
  }
  return plain;
}
constexpr PlainBytes kPlain = plain_bytes();

// The backslash is escaped as well, so that a tab, written as \t, can be told from a backslash and
// a t in the input.
char* put_tsv(char* at, const unsigned char* text, std::size_t length) {
  for (std::size_t k = 0; k < length; ++k) {
    unsigned char c = text[k];
    if (kPlain.tsv[c]) {
      *at++ = static_cast<char>(c);
      continue;
    }
    *at++ = '\\';
    *at++ = c == '\t' ? 't' : c == '\r' ? 'r' : c == '\n' ? 'n' : '\\';
  }
  return at;
}

char* put_csv(char* at, const unsigned char* text, std::size_t length) {
  // Looks for the first byte that calls for quotes. An empty text has none and writes nothing, not
  // even a pair of quotes.
  std::size_t plain = 0;
  while (plain < length && kPlain.csv[text[plain]]) ++plain;
  if (plain == length) return put(at, reinterpret_cast<const char*>(text), length);
  *at++ = '"';
  for (std::size_t k = 0; k < length; ++k) {
    // A quote inside a quoted field is doubled: a"b becomes "a""b".
    if (text[k] == '"') *at++ = '"';
    *at++ = static_cast<char>(text[k]);
  }
  *at++ = '"';
  return at;
}

// The length of the valid UTF-8 sequence at text, or 0 when there is none.
std::size_t utf8_sequence(const unsigned char* text, std::size_t length) {
  // Reads the first byte before any length test, so length must be at least 1. An ASCII byte gives
  // 0 too: callers deal with those first.
  unsigned char c = text[0];
  std::size_t size;
  // The range of the second byte alone, narrowed below for some first bytes; later bytes take the
  // full 0x80 to 0xBF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  // 0xC0 and 0xC1 are left out, as they could only start overlong forms.
  if (c >= 0xC2 && c <= 0xDF) {
    size = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    size = 3;
    if (c == 0xE0) low = 0xA0;   // no overlong forms
    if (c == 0xED) high = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    size = 4;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  // The length is tested first, so a sequence cut off by the end of the text gives 0 without a
  // read past it: E2 82 AC gives 3, E2 82 alone 0.
  if (length < size || text[1] < low || text[1] > high) return 0;
  for (std::size_t k = 2; k < size; ++k) {
    if (text[k] < 0x80 || text[k] > 0xBF) return 0;
  }
  return size;
}

// A JSON string, quotes and all. A byte that starts no UTF-8 character is
// U+FFFD, which takes three bytes: no more than the six of an escape.
char* put_json(char* at, const unsigned char* text, std::size_t length) {
  static const char kHex[] = "0123456789abcdef";
  *at++ = '"';
  std::size_t k = 0;
  while (k < length) {
    unsigned char c = text[k];
    if (kPlain.json[c]) {
      *at++ = static_cast<char>(c);
      ++k;
      continue;
    }
    if (c == '"' || c == '\\') {
      *at++ = '\\';
      *at++ = static_cast<char>(c);
      ++k;
      continue;
    }
    if (c < 0x20) {
      *at++ = '\\';
      switch (c) {
        case '\n': *at++ = 'n'; break;
        case '\r': *at++ = 'r'; break;
        case '\t': *at++ = 't'; break;
        default:
          at = put(at, "u00");
          *at++ = kHex[c >> 4];
          *at++ = kHex[c & 15];
      }
      ++k;
      continue;
    }
    // Only bytes from 0x80 up get this far.
    std::size_t size = utf8_sequence(text + k, length - k);
    if (size == 0) {
      at = put(at, "\xEF\xBF\xBD");
      // Moves on by one byte, not by the length the first byte promised, so a good character right
      // after a broken sequence is kept: E2 82 41 gives two U+FFFD and then A.
      ++k;
      continue;
    }
    at = put(at, reinterpret_cast<const char*>(text + k), size);
    k += size;
  }
  *at++ = '"';
  return at;
}

char* put_text(char* at, Format format, const unsigned char* text, std::size_t length) {
  switch (format) {
    case Format::tsv: return put_tsv(at, text, length);
    case Format::csv: return put_csv(at, text, length);
    case Format::jsonl: return put_json(at, text, length);
  }
  // Reached only with a value outside the enum; nothing is written.
  return at;
}

char* put_text(char* at, Format format, const char* text) {
  return put_text(at, format, reinterpret_cast<const unsigned char*>(text), std::strlen(text));
}

// The reasons as rows give them, for each set of reason bits: "area,group"
// and so on, and in JSON the array's inside.
struct ReasonTexts {
  // The longest joined text and its ending zero must fit: a new or longer reason name may need
  // wider rows here.
  char plain[32][64];
  char json[32][80];
};

const ReasonTexts& reason_texts() {
  // Built on the first call. Initialization of a static local is thread-safe, so several workers
  // may come here at once.
  static const ReasonTexts texts = [] {
    // Zeroed, as strcat needs each text to start as an empty string. The set with no bits stays
    // empty, which makes JSON's array [].
    ReasonTexts t{};
    for (unsigned bits = 0; bits < 32; ++bits) {
      for (int k = 0; k < kReasonCount; ++k) {
        if ((bits & kReasonBits[k]) == 0) continue;
        // The comma goes before every name but the first. Names follow the order of kReasonBits,
        // whatever the order the reasons were found in.
        if (t.plain[bits][0] != '\0') {
          std::strcat(t.plain[bits], ",");
          std::strcat(t.json[bits], ",");
        }
        std::strcat(t.plain[bits], kReasonNames[k]);
        std::strcat(t.json[bits], "\"");
        std::strcat(t.json[bits], kReasonNames[k]);
        std::strcat(t.json[bits], "\"");
      }
    }
    return t;
  }();
  return texts;
}

// One year when both ends are the same, otherwise "first-last". A first_year of 0 means no years,
// which callers test before they call.
char* put_years(char* at, const vek_answer& answer) {
  at = put_digits(at, static_cast<unsigned>(answer.first_year), 4);
  if (answer.last_year == answer.first_year) return at;
  *at++ = '-';
  return put_digits(at, static_cast<unsigned>(answer.last_year), 4);
}

// The input as shown: the text kept, and "..." when it went on.
char* put_input(char* at, Format format, const Record& record, const unsigned char* text) {
  if (!record.cut) return put_text(at, format, text, record.length);
  // The dots are joined on before escaping, so that they fall inside the quotes of CSV and JSON. A
  // cut record's length must not exceed kInputKept, or the copy overruns shown.
  unsigned char shown[kInputKept + 3];
  std::memcpy(shown, text, record.length);
  std::memcpy(shown + record.length, "...", 3);
  return put_text(at, format, shown, record.length + 3);
}

char* put_date(char* at, long yyyymmdd) {
  // Taken apart by decimal place: all above the last four digits is the year, the next two the
  // month, the last two the day.
  unsigned long date = static_cast<unsigned long>(yyyymmdd);
  at = put_digits(at, static_cast<unsigned>(date / 10000), 4);
  *at++ = '-';
  at = put_digits(at, static_cast<unsigned>(date / 100 % 100), 2);
  *at++ = '-';
  return put_digits(at, static_cast<unsigned>(date % 100), 2);
}

char* put_json_date(char* at, long yyyymmdd) {
  // 0 stands for no date: null here, an empty field in TSV and CSV.
  if (yyyymmdd == 0) return put(at, "null");
  *at++ = '"';
  at = put_date(at, yyyymmdd);
  *at++ = '"';
  return at;
}

// today, issued_after and issued_by, and the birth-date test, in JSON.
char* put_json_dating(char* at, RowColumns columns, const RecordAnswer& judged) {
  at = put(at, ",\"today\":\"");
  at = put_today(at, judged.dating.today);
  at = put(at, "\",\"issued_after\":");
  at = put_json_date(at, judged.dating.issued_after);
  at = put(at, ",\"issued_by\":");
  at = put_json_date(at, judged.dating.issued_by);
  if (columns.before_birth) {
    at = put(at, ",\"before_birth\":");
    // An unknown result is null in JSON, while TSV and CSV write its name from kBeforeBirthNames.
    if (judged.before_birth == BeforeBirth::unknown) {
      at = put(at, "null");
    } else {
      *at++ = '"';
      at = put(at, kBeforeBirthNames[static_cast<int>(judged.before_birth)]);
      *at++ = '"';
    }
  }
  // Closes the object opened by put_json_row, on both of its ways out.
  return put(at, "}\n");
}

char* put_json_row(char* at, RowColumns columns, const char* file, const Record& record,
                   const unsigned char* text, const RecordAnswer& judged) {
  const vek_answer& answer = judged.answer;
  *at++ = '{';
  if (columns.file) {
    at = put(at, "\"file\":");
    at = put_text(at, Format::jsonl, file);
    *at++ = ',';
  }
  at = put(at, "\"line\":");
  at = put_number(at, record.line);
  at = put(at, ",\"input\":");
  at = put_input(at, Format::jsonl, record, text);
  at = put(at, ",\"verdict\":\"");
  at = put_verdict(at, answer.verdict);
  at = put(at, "\",\"reasons\":[");
  at = put(at, reason_texts().json[answer.reasons & 31]);
  // A malformed record has no parts to show, but its keys stay, as null, so that every row has the
  // same ones.
  if (answer.verdict == VEK_MALFORMED) {
    at = put(at, "],\"area\":null,\"group\":null,\"serial\":null,\"place\":null,\"years\":null");
    return put_json_dating(at, columns, judged);
  }
  // Area, group and serial are strings, since a JSON number could not keep their leading zeros.
  at = put(at, "],\"area\":\"");
  at = put_digits(at, static_cast<unsigned>(answer.area), 3);
  at = put(at, "\",\"group\":\"");
  at = put_digits(at, static_cast<unsigned>(answer.group), 2);
  at = put(at, "\",\"serial\":\"");
  at = put_digits(at, static_cast<unsigned>(answer.serial), 4);
  at = put(at, "\",\"place\":");
  // put_text brings its own quotes, so the key's text before it ends without one and null stands
  // bare.
  at = answer.place != nullptr ? put_text(at, Format::jsonl, answer.place) : put(at, "null");
  at = put(at, ",\"years\":");
  if (answer.first_year == 0) {
    at = put(at, "null");
  } else {
    *at++ = '"';
    at = put_years(at, answer);
    *at++ = '"';
  }
  return put_json_dating(at, columns, judged);
}

}  // namespace

// Resetting the fields leaves an empty buffer, which can be filled again or freed a second time.
void free_rows(RowBuffer* rows) {
  std::free(rows->data);
  *rows = RowBuffer{nullptr, 0, 0};
}

bool append_header(RowBuffer* rows, Format format, RowColumns columns) {
  if (format == Format::jsonl) return true;
  const char* sep = format == Format::tsv ? "\t" : ",";
  // The order here must match the order in which append_row writes its fields; nothing checks that
  // they agree.
  const char* names[] = {"line",  "input", "verdict", "reasons",      "area",     "group",
                         "serial", "place", "years",  "today", "issued_after", "issued_by"};
  // With both optional columns and CSV's line end the header takes 105 bytes.
  if (!reserve_rows(rows, 256)) return false;
  char* at = rows->data + rows->size;
  if (columns.file) {
    at = put(at, "file");
    at = put(at, sep);
  }
  for (std::size_t k = 0; k < sizeof names / sizeof names[0]; ++k) {
    if (k > 0) at = put(at, sep);
    at = put(at, names[k]);
  }
  if (columns.before_birth) {
    at = put(at, sep);
    at = put(at, "before_birth");
  }
  at = put(at, format == Format::csv ? "\r\n" : "\n");
  rows->size = at - rows->data;
  return true;
}

bool append_row(RowBuffer* rows, Format format, RowColumns columns, const char* file,
                const Record& record, const unsigned char* text, const RecordAnswer& judged) {
  const vek_answer& answer = judged.answer;
  std::size_t place_length = answer.place != nullptr ? std::strlen(answer.place) : 0;
  // file is read only when its column is wanted, and may be null otherwise.
  std::size_t file_length = columns.file ? std::strlen(file) : 0;
  // Every text at its most grown, and room for the rest.
  std::size_t most =
      kMostGrowth * (file_length + record.length + 3 + place_length) + 512;
  // An 11-byte input with an 8-byte place and no file asks for 6 * (11 + 3 + 8) + 512 = 644 bytes;
  // the 3 is for the dots of a cut input.
  if (!reserve_rows(rows, most)) return false;
  // Taken after the reservation, which may have moved the data.
  char* at = rows->data + rows->size;
  if (format == Format::jsonl) {
    rows->size = put_json_row(at, columns, file, record, text, judged) - rows->data;
    return true;
  }
  char sep = format == Format::tsv ? '\t' : ',';
  if (columns.file) {
    at = put_text(at, format, file);
    *at++ = sep;
  }
  at = put_number(at, record.line);
  *at++ = sep;
  at = put_input(at, format, record, text);
  *at++ = sep;
  at = put_verdict(at, answer.verdict);
  *at++ = sep;
  // The mask keeps the index within the table's 32 sets.
  const char* reasons = reason_texts().plain[answer.reasons & 31];
  // Two reasons or more hold a comma, which CSV quotes.
  at = format == Format::csv ? put_text(at, format, reasons) : put(at, reasons);
  *at++ = sep;
  // Both branches write two separators and share the third after them, so a malformed record's row
  // has as many columns as any other.
  if (answer.verdict != VEK_MALFORMED) {
    at = put_digits(at, static_cast<unsigned>(answer.area), 3);
    *at++ = sep;
    at = put_digits(at, static_cast<unsigned>(answer.group), 2);
    *at++ = sep;
    at = put_digits(at, static_cast<unsigned>(answer.serial), 4);
  } else {
    // The three fields empty.
    *at++ = sep;
    *at++ = sep;
  }
  *at++ = sep;
  if (answer.place != nullptr) {
    at = put_text(at, format, reinterpret_cast<const unsigned char*>(answer.place), place_length);
  }
  *at++ = sep;
  if (answer.first_year != 0) at = put_years(at, answer);
  *at++ = sep;
  at = put_today(at, judged.dating.today);
  *at++ = sep;
  if (judged.dating.issued_after != 0) at = put_date(at, judged.dating.issued_after);
  *at++ = sep;
  if (judged.dating.issued_by != 0) at = put_date(at, judged.dating.issued_by);
  if (columns.before_birth) {
    *at++ = sep;
    at = put(at, kBeforeBirthNames[static_cast<int>(judged.before_birth)]);
  }
  // CSV lines end in CR LF, TSV lines in LF, as in the header.
  at = put(at, format == Format::csv ? "\r\n" : "\n");
  rows->size = at - rows->data;
  return true;
}
