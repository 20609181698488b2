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
// 0x80 and above are looked at as UTF-8.
struct PlainBytes {
  bool tsv[256];
  bool csv[256];   // needs no quotes around its field
  bool json[256];  // needs no escape
};

constexpr PlainBytes plain_bytes() {
  PlainBytes plain{};
  for (int c = 0; c < 256; ++c) {
    plain.tsv[c] = c < 0x80 && c != '\\' && c != '\t' && c != '\r' && c != '\n';
    plain.csv[c] = c < 0x80 && c != ',' && c != '"' && c != '\r' && c != '\n';
    plain.json[c] = c >= 0x20 && c < 0x80 && c != '"' && c != '\\';
  }
  return plain;
}
constexpr PlainBytes kPlain = plain_bytes();

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD, for a byte that starts no character

// The character at text, 0x80 or above, as it is written: itself when it is
// UTF-8, else U+FFFD, which takes three bytes for the one. *used is how
// many bytes of text it took.
char* put_utf8(char* at, const unsigned char* text, std::size_t length, std::size_t* used) {
  std::size_t size = utf8_sequence(text, length);
  *used = size == 0 ? 1 : size;
  if (size == 0) return put(at, kReplacement, 3);
  return put(at, reinterpret_cast<const char*>(text), size);
}

// Whether any of the eight bytes of word is one a format looks at: below
// 0x20, 0x80 and above, a or b. Plain ASCII texts, the most, go eight bytes
// a test.
template <unsigned char A, unsigned char B>
bool word_needs_look(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighs = 0x8080808080808080;
  std::uint64_t is_a = word ^ (kOnes * A);
  std::uint64_t is_b = word ^ (kOnes * B);
  std::uint64_t low = (word - kOnes * 0x20) & ~word;
  std::uint64_t found = low | ((is_a - kOnes) & ~is_a) | ((is_b - kOnes) & ~is_b) | word;
  return (found & kHighs) != 0;
}

// Copies text's first run of plain bytes to at; returns its length.
template <unsigned char A, unsigned char B>
std::size_t copy_plain(char* at, const bool* plain, const unsigned char* text, std::size_t length) {
  std::size_t k = 0;
  for (; k + 8 <= length; k += 8) {
    std::uint64_t word;
    std::memcpy(&word, text + k, 8);
    if (word_needs_look<A, B>(word)) break;
    std::memcpy(at + k, &word, 8);
  }
  while (k < length && plain[text[k]]) {
    at[k] = static_cast<char>(text[k]);
    ++k;
  }
  return k;
}

char* put_tsv(char* at, const unsigned char* text, std::size_t length) {
  std::size_t k = copy_plain<'\\', '\\'>(at, kPlain.tsv, text, length);
  at += k;
  while (k < length) {
    unsigned char c = text[k];
    if (kPlain.tsv[c]) {
      *at++ = static_cast<char>(c);
      ++k;
    } else if (c >= 0x80) {
      std::size_t used;
      at = put_utf8(at, text + k, length - k, &used);
      k += used;
    } else {
      *at++ = '\\';
      *at++ = c == '\t' ? 't' : c == '\r' ? 'r' : c == '\n' ? 'n' : '\\';
      ++k;
    }
  }
  return at;
}

char* put_csv(char* at, const unsigned char* text, std::size_t length) {
  std::size_t plain = copy_plain<',', '"'>(at, kPlain.csv, text, length);
  if (plain == length) return at + length;
  // Written again from the start, with its quotes when it needs them.
  bool quoted = false;
  for (std::size_t k = plain; k < length && !quoted; ++k) {
    quoted = text[k] < 0x80 && !kPlain.csv[text[k]];
  }
  if (quoted) *at++ = '"';
  at = put(at, reinterpret_cast<const char*>(text), plain);
  for (std::size_t k = plain; k < length;) {
    unsigned char c = text[k];
    if (c >= 0x80) {
      std::size_t used;
      at = put_utf8(at, text + k, length - k, &used);
      k += used;
      continue;
    }
    if (c == '"') *at++ = '"';
    *at++ = static_cast<char>(c);
    ++k;
  }
  if (quoted) *at++ = '"';
  return at;
}

// A JSON string, quotes and all.
char* put_json(char* at, const unsigned char* text, std::size_t length) {
  static const char kHex[] = "0123456789abcdef";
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
    if (c >= 0x80) {
      std::size_t used;
      at = put_utf8(at, text + k, length - k, &used);
      k += used;
      continue;
    }
    *at++ = '\\';
    switch (c) {
      case '"': *at++ = '"'; break;
      case '\\': *at++ = '\\'; break;
      case '\n': *at++ = 'n'; break;
      case '\r': *at++ = 'r'; break;
      case '\t': *at++ = 't'; break;
      default:
        at = put(at, "u00", 3);
        *at++ = kHex[c >> 4];
        *at++ = kHex[c & 15];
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

