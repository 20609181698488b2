#include "shown_text.h"

#include <cstdio>
#include <cstring>

#include "utf8.h"

namespace {

// The length of the UTF-8 character at text[0, size) that is safe to show:
// 0 for a byte that starts none, and for C1 controls (U+0080 to U+009F).
std::size_t shown_utf8(const unsigned char* text, std::size_t size) {
  std::size_t length = utf8_sequence(text, size);
  if (length == 2 && text[0] == 0xC2 && text[1] < 0xA0) return 0;
  return length;
}

// text[0, length) shown safely in out, with "..." when it is cut, or does
// not fit.
void show(const unsigned char* text, std::size_t length, bool cut, char* out, std::size_t size) {
  static const char kHex[] = "0123456789ABCDEF";
  constexpr std::size_t kCut = 4;  // "..." and the NUL
  std::size_t at = 0;
  for (std::size_t k = 0; k < length;) {
    unsigned char c = text[k];
    std::size_t utf8 = c >= 0x20 && c < 0x7F ? 1 : c >= 0x80 ? shown_utf8(text + k, length - k) : 0;
    std::size_t need = utf8 > 0 ? utf8 : 4;
    if (at + need + kCut > size) {
      cut = true;
      break;
    }
    if (utf8 == 0) {
      out[at++] = '\\';
      out[at++] = 'x';
      out[at++] = kHex[c >> 4];
      out[at++] = kHex[c & 15];
      ++k;
      continue;
    }
    std::memcpy(out + at, text + k, utf8);
    at += utf8;
    k += utf8;
  }
  if (cut && at + kCut <= size) {
    std::memcpy(out + at, "...", 3);
    at += 3;
  }
  out[at] = '\0';
}

}  // namespace

void shown_text(const unsigned char* text, std::size_t length, char* out, std::size_t size) {
  if (size > 0) show(text, length, false, out, size);
}

void header_names(const CsvHeader& header, char* out, std::size_t size) {
  if (size == 0) return;
  // Each name to at most this many bytes shown.
  constexpr std::size_t kNameShown = 64;
  constexpr const char* kMore = ", ...";
  std::size_t at = 0;
  out[0] = '\0';
  for (std::size_t k = 0; k < header.count; ++k) {
    const Field& f = header.fields[k];
    char name[kNameShown];
    show(header.bytes + f.offset, f.length, f.cut, name, sizeof name);
    const char* separator = k > 0 ? ", " : "";
    // Room for this name, and then for what says more follow.
    bool last = k + 1 == header.count && !header.more_fields;
    if (at + std::strlen(separator) + std::strlen(name) + (last ? 0 : std::strlen(kMore)) + 1 >
        size) {
      std::snprintf(out + at, size - at, "%s", k > 0 ? kMore : "...");
      return;
    }
    at += static_cast<std::size_t>(std::snprintf(out + at, size - at, "%s%s", separator, name));
  }
  if (header.more_fields) std::snprintf(out + at, size - at, "%s", kMore);
}

void missing_column(const CsvHeader& header, const char* missing, char* out, std::size_t size) {
  char name[128];
  shown_text(reinterpret_cast<const unsigned char*>(missing), std::strlen(missing), name,
             sizeof name);
  char names[512];
  header_names(header, names, sizeof names);
  if (!header.any) {
    std::snprintf(out, size, "no column named %s: the file has no header", name);
  } else {
    std::snprintf(out, size, "no column named %s; the columns are: %s", name, names);
  }
}

void unclosed_quote(const char* file, std::uint64_t line, char* out, std::size_t size) {
  constexpr const char* kWords = "unclosed quote";
  auto number = static_cast<unsigned long long>(line);
  if (file != nullptr) {
    std::snprintf(out, size, "%s:%llu: %s", file, number, kWords);
  } else {
    std::snprintf(out, size, "line %llu: %s", number, kWords);
  }
}
