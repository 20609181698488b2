#pragma once

// Whether a header's field is the name a column is asked for by (-c NAME,
// --born NAME), as the field's bytes come: exactly, else ignoring ASCII case
// and the spaces and tabs around both.

#include <cstddef>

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

NameMatch start_match(const char* name);

// The field's next byte, as UTF-8.
void match_byte(NameMatch* m, unsigned char c);

// The end of field, from 0.
void match_field_end(NameMatch* m, std::size_t field);

// The field the name is: the first that matched exactly, else the first that
// matched loosely; kNoColumn when none did.
std::size_t matched_field(const NameMatch& m);
