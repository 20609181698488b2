/*
 * Parses one JSON object into the caller's member array, packing keys and values end to end in
 * out. Members locate their text by offset and length, and no NULs are added between them. A
 * single Reader carries the input position and the fill of out through the helpers, each of which
 * takes up where the last stopped. No step writes more bytes than it reads, so an out of length
 * bytes is enough. Any false from a helper ends in -1, with members and out perhaps partly filled.
 */
#include "json_object.h"

#include <cstring>

namespace {

struct Reader {
  const char* at;
  const char* end;
  char* out;
  std::size_t used;
};

void skip_blanks(Reader* r) {
  while (r->at < r->end && (*r->at == ' ' || *r->at == '\t' || *r->at == '\n' || *r->at == '\r')) {
    ++r->at;
  }
}

bool take(Reader* r, char c) {
  // Blanks stay skipped even when c is not found, which lets a caller try one character and then
  // another.
  skip_blanks(r);
  if (r->at == r->end || *r->at != c) return false;
  ++r->at;
  return true;
}

// Four hex digits of \uXXXX; -1 when they are not.
long hex4(Reader* r) {
  // Checked once here so that the loop can read four characters without testing the end again.
  if (r->end - r->at < 4) return -1;
  long value = 0;
  for (int k = 0; k < 4; ++k) {
    char c = *r->at++;
    int digit = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

// A code point below U+10000 as UTF-8 into out: at most three bytes, fewer
// than the six of its escape took.
void put_code(Reader* r, unsigned long code) {
  char* at = r->out + r->used;
  std::size_t n;
  if (code < 0x80) {
    at[0] = static_cast<char>(code);
    n = 1;
  } else if (code < 0x800) {
    // U+00E9 takes this branch: 0xE9 >> 6 is 3, giving 0xC3, and its low six bits, 0x29, give
    // 0xA9.
    at[0] = static_cast<char>(0xC0 | code >> 6);
    at[1] = static_cast<char>(0x80 | (code & 0x3F));
    n = 2;
  } else {
    at[0] = static_cast<char>(0xE0 | code >> 12);
    at[1] = static_cast<char>(0x80 | (code >> 6 & 0x3F));
    at[2] = static_cast<char>(0x80 | (code & 0x3F));
    n = 3;
  }
  r->used += n;
}

// A string, its quote already taken, decoded into out.
bool read_string(Reader* r, std::size_t* offset, std::size_t* length) {
  *offset = r->used;
  while (r->at < r->end && *r->at != '"') {
    char c = *r->at++;
    if (c != '\\') {
      r->out[r->used++] = c;
      continue;
    }
    if (r->at == r->end) return false;
    char e = *r->at++;
    const char* plain = std::strchr("\"\\/bfnrt", e);
    // strchr also matches the terminating NUL, so a NUL after the backslash has to be ruled out
    // separately. The match's position picks the decoded character from the parallel string: n is
    // at 5, where the line feed stands.
    if (e != '\0' && plain != nullptr) {
      r->out[r->used++] = "\"\\/\b\f\n\r\t"[plain - "\"\\/bfnrt"];
      continue;
    }
    if (e != 'u') return false;
    long code = hex4(r);
    if (code < 0) return false;
    // The row writer escapes control characters alone: a surrogate is no
    // character of its.
    if (code >= 0xD800 && code < 0xE000) return false;
    put_code(r, static_cast<unsigned long>(code));
  }
  // The input ran out before the closing quote.
  if (r->at == r->end) return false;
  ++r->at;
  *length = r->used - *offset;
  return true;
}

// An array or a number as its text, copied into out.
bool read_raw(Reader* r, std::size_t* offset, std::size_t* length) {
  // Brackets are counted outside strings only, so ["]",1] is copied whole: the quoted bracket is
  // skipped and the last one brings depth back to 0.
  const char* start = r->at;
  int depth = 0;
  bool in_string = false;
  for (; r->at < r->end; ++r->at) {
    char c = *r->at;
    if (in_string) {
      if (c == '\\') {
        if (r->end - r->at < 2) return false;
        // Steps over the escaped character, so that \" does not end the string.
        ++r->at;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      ++depth;
    } else if (c == ']' || c == '}') {
      // At depth 0 this closes the enclosing object, as after the 5 in {"a":5}, and is left for
      // the caller.
      if (depth == 0) break;
      if (--depth == 0) {
        ++r->at;
        break;
      }
    } else if (depth == 0 && (c == ',' || c == ' ')) {
      break;
    }
  }
  // An empty span means the value is missing, as in {"a":,}.
  if (depth != 0 || in_string || r->at == start) return false;
  *offset = r->used;
  *length = static_cast<std::size_t>(r->at - start);
  std::memcpy(r->out + r->used, start, *length);
  r->used += *length;
  return true;
}

bool take_word(Reader* r, const char* word) {
  std::size_t n = std::strlen(word);
  // What follows the word is not looked at: for nullx the x stays unread and fails the caller's
  // search for a comma or brace.
  if (static_cast<std::size_t>(r->end - r->at) < n || std::memcmp(r->at, word, n) != 0) return false;
  r->at += n;
  return true;
}

bool read_value(Reader* r, JsonMember* member) {
  skip_blanks(r);
  if (r->at == r->end) return false;
  // For null, true and false these zeros stay, and the kind alone carries the value.
  member->value = member->length = 0;
  if (take_word(r, "null")) {
    member->kind = JsonKind::null;
    return true;
  }
  if (take_word(r, "true")) {
    member->kind = JsonKind::truth;
    return true;
  }
  if (take_word(r, "false")) {
    member->kind = JsonKind::falsity;
    return true;
  }
  member->kind = JsonKind::text;
  if (*r->at == '"') {
    ++r->at;
    return read_string(r, &member->value, &member->length);
  }
  return read_raw(r, &member->value, &member->length);
}

}  // namespace

long read_json_object(const char* json, std::size_t length, JsonMember* members,
                      std::size_t most, char* out) {
  Reader r{json, json + length, out, 0};
  if (!take(&r, '{')) return -1;
  std::size_t count = 0;
  if (take(&r, '}')) return 0;
  do {
    // Fails when there are more members than room for them. A comma must be followed by another
    // key, so a trailing one fails too.
    if (count == most || !take(&r, '"')) return -1;
    JsonMember& member = members[count++];
    if (!read_string(&r, &member.key, &member.key_length) || !take(&r, ':') ||
        !read_value(&r, &member)) {
      return -1;
    }
  } while (take(&r, ','));
  if (!take(&r, '}')) return -1;
  skip_blanks(&r);
  // Only blanks may follow the closing brace.
  return r.at == r.end ? static_cast<long>(count) : -1;
}
