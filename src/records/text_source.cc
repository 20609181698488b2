#include "text_source.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Reads the source's next bytes into buf[0..size); 0 once its reads are over.
std::size_t read_source(InputFile* input, unsigned char* buf, std::size_t size) {
  if (input->source_ended || size == 0) return 0;
  int error = 0;
  std::size_t got = input->source.read(input->source.context, buf, size, &error);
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

// How the file is decoded: looks at its first two bytes for UTF-16's byte
// order mark, unless the encoding says. Those bytes wait to be handed on.
void choose_decoding(InputFile* input) {
  switch (input->options.encoding) {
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
  if (le || be || input->options.encoding == Encoding::utf16) {
    // The mark is decoded too: U+FEFF, UTF-8's mark, taken off as that is.
    input->decoding = be ? Decoding::utf16be : Decoding::utf16le;
    input->raw_length = length;
    return;
  }
  input->decoding = Decoding::bytes;
  std::memcpy(input->decoded, start, length);
  input->decoded_pos = 0;
  input->decoded_length = length;
}

// The text's next bytes, decoded or kept back before; 0 at the end.
std::size_t read_decoded(InputFile* input, unsigned char* buf, std::size_t size) {
  if (input->decoding != Decoding::bytes) return read_utf16(input, buf, size);
  if (input->decoded_pos < input->decoded_length) return take_pending(input, buf, size);
  return read_source(input, buf, size);
}

constexpr unsigned char kByteOrderMark[] = {0xEF, 0xBB, 0xBF};

// The file's start, the one place a byte order mark is looked for: UTF-16's
// chooses the decoding, and UTF-8's, as UTF-16's decoded, is no part of the
// text (spreadsheets start a file with one). However few bytes each read
// gives, the text's first ones are looked at; any that are not the mark
// are handed on first.
void read_byte_order_mark(InputFile* input) {
  choose_decoding(input);
  unsigned char start[sizeof kByteOrderMark];
  std::size_t length = 0;
  while (length < sizeof start) {
    std::size_t got = read_decoded(input, start + length, sizeof start - length);
    if (got == 0) break;
    length += got;
  }
  if (length == sizeof start && std::memcmp(start, kByteOrderMark, length) == 0) return;
  std::size_t rest = input->decoded_length - input->decoded_pos;
  std::memmove(input->decoded + length, input->decoded + input->decoded_pos, rest);
  std::memcpy(input->decoded, start, length);
  input->decoded_pos = 0;
  input->decoded_length = length + rest;
}

}  // namespace

namespace {

std::size_t read_text_bytes(InputFile* input, unsigned char* buf, std::size_t size) {
  if (input->decoding == Decoding::undecided) read_byte_order_mark(input);
  for (;;) {
    std::size_t got = read_decoded(input, buf, size);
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

}  // namespace

std::size_t read_text(InputFile* input, unsigned char* buf, std::size_t size) {
  if (input->at_end || size == 0) return 0;
  std::size_t got = read_text_bytes(input, buf, size);
  // Lines: their first ones are looked at for a CSV header.
  if (input->look.looking) {
    look_at_text(&input->look, buf, got, input->options.encoding);
    if (got == 0) end_look(&input->look);
  }
  return got;
}

std::size_t read_stream(void* context, unsigned char* buf, std::size_t size, int* error) {
  auto* stream = static_cast<std::FILE*>(context);
  errno = 0;
  std::size_t got = std::fread(buf, 1, size, stream);
  if (got == 0 && std::ferror(stream)) *error = errno != 0 ? errno : EIO;
  return got;
}

void start_input(InputFile* input, ByteSource source, const ReadOptions& options,
                 const char* name) {
  input->source = source;
  input->options = options;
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
  input->buffer_at = 0;
  input->next_bad = ~std::uint64_t{0};
  input->bad_tail = 0;
  input->header_read = false;
  // Only the line reader looks: it starts the look.
  input->look.looking = false;
  input->look.first_done = false;
}
