#include "row_texts.h"

#include <cstdint>
#include <cstring>

#include "utf8.h"

namespace {

char* put(char* at, const char* text, std::size_t length) {
  std::memcpy(at, text, length);
  return at + length;
}

// The bytes each format writes as they stand, a table each: most texts are
// all such bytes, and are copied without a test per kind of byte. Bytes of
// 0x80 and above are looked at as UTF-8. No control character (C0, DEL,
// C1) reaches a row as it is, but for CSV's tab and line ends.
struct PlainBytes {
  bool tsv[256];
  bool csv[256];     // needs no quotes around its field
  bool json[256];    // needs no escape
  bool quoted[256];  // CSV: its field is quoted
};

constexpr bool is_control(int c) { return c < 0x20 || c == 0x7F; }

constexpr PlainBytes plain_bytes() {
  PlainBytes plain{};
  for (int c = 0; c < 256; ++c) {
    bool text = c < 0x80 && !is_control(c);
    plain.tsv[c] = text && c != '\\';
    plain.quoted[c] = c == ',' || c == '"' || c == '\r' || c == '\n';
    plain.csv[c] = (text || c == '\t') && !plain.quoted[c];
    plain.json[c] = text && c != '"' && c != '\\';
  }
  return plain;
}
constexpr PlainBytes kPlain = plain_bytes();

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD, for a byte that starts no character
constexpr char kHex[] = "0123456789ABCDEF";

// Whether text starts with a C1 control, U+0080 to U+009F, as UTF-8.
inline bool c1_control(const unsigned char* text, std::size_t length) {
  return length >= 2 && text[0] == 0xC2 && text[1] >= 0x80 && text[1] < 0xA0;
}

// The character at text, 0x80 or above, as it is written: itself when it is
// UTF-8, else U+FFFD, which takes three bytes for the one. *used is how
// many bytes of text it took. A C1 control is left to the format.
char* put_utf8(char* at, const unsigned char* text, std::size_t length, std::size_t* used) {
  std::size_t size = utf8_sequence(text, length);
  *used = size == 0 ? 1 : size;
  if (size == 0) return put(at, kReplacement, 3);
  return put(at, reinterpret_cast<const char*>(text), size);
}

// TSV's escape of a byte: \xHH.
char* put_hex_escape(char* at, unsigned char c) {
  *at++ = '\\';
  *at++ = 'x';
  *at++ = kHex[c >> 4];
  *at++ = kHex[c & 15];
  return at;
}

// Whether any of the eight bytes of word is one a format looks at: below
// 0x20, DEL, 0x80 and above, a or b. Plain ASCII texts, the most, go eight
// bytes a test.
template <unsigned char A, unsigned char B>
bool word_needs_look(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighs = 0x8080808080808080;
  std::uint64_t is_a = word ^ (kOnes * A);
  std::uint64_t is_b = word ^ (kOnes * B);
  std::uint64_t is_del = word ^ (kOnes * 0x7F);
  std::uint64_t low = (word - kOnes * 0x20) & ~word;
  std::uint64_t found = low | ((is_a - kOnes) & ~is_a) | ((is_b - kOnes) & ~is_b) |
                        ((is_del - kOnes) & ~is_del) | word;
  return (found & kHighs) != 0;
}

// Whether each of the eight bytes of word is '-' to '9': a digit, or a
// dash, dot or slash, which every format writes as it is. Most numbers' texts
// are all such bytes: they go with fewer tests than word_needs_look's.
bool all_number_bytes(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighs = 0x8080808080808080;
  // Below 0x80, a byte b is at least '-' when b + 0x80 - '-' has its high
  // bit, and at most '9' when b + 0x7F - '9' has not; no sum carries.
  std::uint64_t at_least = word + kOnes * (0x80 - '-');
  std::uint64_t past = word + kOnes * (0x7F - '9');
  return ((word | ~at_least | past) & kHighs) == 0;
}

// Copies text's first run of plain bytes to at; returns its length.
template <unsigned char A, unsigned char B>
std::size_t copy_plain(char* at, const bool* plain, const unsigned char* text, std::size_t length) {
  if (length >= 8 && length <= 16) {
    std::uint64_t first;
    std::uint64_t last;
    std::memcpy(&first, text, 8);
    std::memcpy(&last, text + length - 8, 8);
    if (all_number_bytes(first) && all_number_bytes(last)) {
      std::memcpy(at, &first, 8);
      std::memcpy(at + length - 8, &last, 8);
      return length;
    }
  }
  std::size_t k = 0;
  for (; k + 8 <= length; k += 8) {
    std::uint64_t word;
    std::memcpy(&word, text + k, 8);
    if (word_needs_look<A, B>(word)) break;
    std::memcpy(at + k, &word, 8);
  }
  // The last bytes of a text of eight or more, as the word that ends it:
  // most texts are a number, a word and a few bytes.
  if (k < length && k + 8 > length && length >= 8) {
    std::uint64_t word;
    std::memcpy(&word, text + length - 8, 8);
    if (!word_needs_look<A, B>(word)) {
      std::memcpy(at + length - 8, &word, 8);
      return length;
    }
  }
  while (k < length && plain[text[k]]) {
    at[k] = static_cast<char>(text[k]);
    ++k;
  }
  return k;
}

// What follows a TSV text's first run of plain bytes. Apart: most texts
// are all plain, and would pay for its registers.
[[gnu::noinline]] char* put_tsv_rest(char* at, const unsigned char* text, std::size_t length) {
  std::size_t k = 0;
  while (k < length) {
    unsigned char c = text[k];
    if (kPlain.tsv[c]) {
      *at++ = static_cast<char>(c);
      ++k;
    } else if (c1_control(text + k, length - k)) {
      at = put_hex_escape(put_hex_escape(at, c), text[k + 1]);
      k += 2;
    } else if (c >= 0x80) {
      std::size_t used;
      at = put_utf8(at, text + k, length - k, &used);
      k += used;
    } else if (c == '\t' || c == '\r' || c == '\n' || c == '\\') {
      *at++ = '\\';
      *at++ = c == '\t' ? 't' : c == '\r' ? 'r' : c == '\n' ? 'n' : '\\';
      ++k;
    } else {
      at = put_hex_escape(at, c);
      ++k;
    }
  }
  return at;
}

char* put_tsv(char* at, const unsigned char* text, std::size_t length) {
  std::size_t k = copy_plain<'\\', '\\'>(at, kPlain.tsv, text, length);
  if (k == length) return at + k;
  return put_tsv_rest(at + k, text + k, length - k);
}

char* put_csv(char* at, const unsigned char* text, std::size_t length) {
  std::size_t plain = copy_plain<',', '"'>(at, kPlain.csv, text, length);
  if (plain == length) return at + length;
  // Written again from the start, with its quotes when it needs them.
  bool quoted = false;
  for (std::size_t k = plain; k < length && !quoted; ++k) quoted = kPlain.quoted[text[k]];
  if (quoted) *at++ = '"';
  at = put(at, reinterpret_cast<const char*>(text), plain);
  for (std::size_t k = plain; k < length;) {
    unsigned char c = text[k];
    if (c1_control(text + k, length - k)) {
      at = put(at, kReplacement, 3);
      k += 2;
      continue;
    }
    if (c >= 0x80) {
      std::size_t used;
      at = put_utf8(at, text + k, length - k, &used);
      k += used;
      continue;
    }
    // CSV has no escape: a control character but its own is shown as U+FFFD.
    if (is_control(c) && c != '\t' && c != '\r' && c != '\n') {
      at = put(at, kReplacement, 3);
      ++k;
      continue;
    }
    if (c == '"') *at++ = '"';
    *at++ = static_cast<char>(c);
    ++k;
  }
  if (quoted) *at++ = '"';
  return at;
}

// JSON's \u00HH.
char* put_json_escape(char* at, unsigned char c) {
  static const char kLowerHex[] = "0123456789abcdef";
  at = put(at, "\\u00", 4);
  *at++ = kLowerHex[c >> 4];
  *at++ = kLowerHex[c & 15];
  return at;
}

// A JSON string, quotes and all.
char* put_json(char* at, const unsigned char* text, std::size_t length) {
  *at++ = '"';
  std::size_t k = copy_plain<'"', '\\'>(at, kPlain.json, text, length);
  at += k;
  while (k < length) {
    unsigned char c = text[k];
    if (kPlain.json[c]) {
      *at++ = static_cast<char>(c);
      ++k;
      continue;
    }
    if (c1_control(text + k, length - k)) {
      // U+0080 to U+009F: the code point, from its second byte.
      at = put_json_escape(at, text[k + 1]);
      k += 2;
      continue;
    }
    if (c >= 0x80) {
      std::size_t used;
      at = put_utf8(at, text + k, length - k, &used);
      k += used;
      continue;
    }
    switch (c) {
      case '"': at = put(at, "\\\"", 2); break;
      case '\\': at = put(at, "\\\\", 2); break;
      case '\n': at = put(at, "\\n", 2); break;
      case '\r': at = put(at, "\\r", 2); break;
      case '\t': at = put(at, "\\t", 2); break;
      default: at = put_json_escape(at, c);
    }
    ++k;
  }
  *at++ = '"';
  return at;
}

}  // namespace

char* put_text(char* at, Format format, const unsigned char* text, std::size_t length) {
  switch (format) {
    case Format::tsv: return put_tsv(at, text, length);
    case Format::csv: return put_csv(at, text, length);
    case Format::jsonl: return put_json(at, text, length);
  }
  return at;
}

