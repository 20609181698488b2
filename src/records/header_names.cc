/*
 * Compares a header's fields with one wanted name a byte at a time, storing no field: start_match
 * once, then match_byte for each byte and match_field_end after each field, which notes the first
 * hits and rewinds for the next.
 */
#include "header_names.h"

#include <cstring>

#include "input.h"

namespace {

bool is_blank(unsigned char c) { return c == ' ' || c == '\t'; }

unsigned char lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

}  // namespace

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

void match_byte(NameMatch* m, unsigned char c) {
  if (m->name == nullptr) return;
  m->exact = m->exact && m->at < m->length && static_cast<unsigned char>(m->name[m->at]) == c;
  ++m->at;
  // Blanks pass before the name's first byte and after its last, but inside it they must match:
  // for the name a b, a field with two spaces between a and b fails.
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
  // Comparing the length too refuses a field that is just the start of the name.
  if (m->exact && m->at == m->length && m->exact_field == kNoColumn) m->exact_field = field;
  if (m->loose_same && m->loose_at == m->loose_length && m->loose_field == kNoColumn) {
    m->loose_field = field;
  }
  m->at = 0;
  m->exact = true;
  m->loose_at = 0;
  m->loose_same = true;
}

std::size_t matched_field(const NameMatch& m) {
  return m.exact_field != kNoColumn ? m.exact_field : m.loose_field;
}
