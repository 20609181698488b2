/*
 * Writes the header and the rows as CSV, JSON lines or tab-separated text into a buffer the caller
 * owns. The put helpers append at a cursor and return the new end, so every result must be carried
 * into the next call. They check no room, and the finished text has no terminating zero: its
 * length is the returned end minus the start. A row's values go out in the order of kFindColumns,
 * which gives both the header and the JSON keys.
 */
#include "find_rows.h"

#include <cstdio>
#include <cstring>

#include "records/answer_names.h"
#include "records/row_tables.h"
#include "records/row_texts.h"

namespace {

char* put(char* at, const char* text, std::size_t length) {
  std::memcpy(at, text, length);
  return at + length;
}

char* put(char* at, const char* text) { return put(at, text, std::strlen(text)); }

// The leading :: reaches the records' put_text; the bare name would find this function, which
// takes no unsigned char.
char* put_text(char* at, Format format, const char* text, std::size_t length) {
  return ::put_text(at, format, reinterpret_cast<const unsigned char*>(text), length);
}

// The longest value, a minus and 19 digits, takes 21 bytes with its zero. That zero lands at the
// returned end, where the next put overwrites it.
char* put_count(char* at, long long value) {
  return at + std::snprintf(at, 24, "%lld", value);
}

char separator(Format format) { return format == Format::csv ? ',' : '\t'; }

// The names of the words' rules, separated by commas, or a JSON array.
char* put_words(char* at, Format format, unsigned long words) {
  char list[512];
  std::size_t used = 0;
  bool json = format == Format::jsonl;
  if (json) at = put(at, "[");
  // Bit k stands for rule k: words of 5 names rules 0 and 2. Bits past the last named rule are
  // passed over.
  for (int k = 0; words != 0 && k < 32; ++k) {
    if ((words >> k & 1ul) == 0) continue;
    const char* name = vek_find_rule(k, nullptr);
    if (name == nullptr) break;
    if (json) {
      if (at[-1] != '[') *at++ = ',';
      at = put_text(at, format, name, std::strlen(name));
      continue;
    }
    std::size_t n = std::strlen(name);
    // Room is kept for the comma too: with 500 bytes used, a name of 11 would need 513 of the 512,
    // so the list ends there.
    if (used + n + 2 > sizeof list) break;
    if (used > 0) list[used++] = ',';
    std::memcpy(list + used, name, n);
    used += n;
  }
  if (json) return put(at, "]");
  return put_text(at, format, list, used);
}

}  // namespace

char* put_find_header(char* at, Format format) {
  if (format == Format::jsonl) return at;
  for (const char* name : kFindColumns) {
    // Compares pointers, not texts: only the first column goes without a separator before it.
    if (name != kFindColumns[0]) *at++ = separator(format);
    at = put(at, name);
  }
  return put(at, format == Format::csv ? "\r\n" : "\n");
}

char* put_find_row(char* at, Format format, const FindRow& row) {
  const vek_found& f = *row.found;
  bool json = format == Format::jsonl;
  char text[16];
  if (row.mask) {
    vek_redact(&f, 0, text);
  } else {
    // Nine bare digits become 11 characters, 078051120 giving 078-05-1120; no zero follows, so
    // lengths are passed along.
    std::memcpy(text, f.digits, 3);
    text[3] = '-';
    std::memcpy(text + 4, f.digits + 3, 2);
    text[6] = '-';
    std::memcpy(text + 7, f.digits + 5, 4);
  }
  char number[16];
  if (row.mask) {
    std::memcpy(number, "***-**-", 7);
    std::memcpy(number + 7, f.digits + 5, 4);
  } else {
    std::memcpy(number, text, 11);
  }
  // The text as found: its own spelling, or masked in it.
  char shown[16];
  if (row.mask) {
    std::memcpy(shown, text, f.length);
  } else {
    vek_redact(&f, 0, shown);  // the separators where they stand
    std::size_t digit = 0;
    // Puts the digits back in order wherever the redacted form has a star or a digit, leaving
    // other characters alone, so 078 05 1120 keeps its spaces.
    for (std::size_t k = 0; k < f.length; ++k) {
      if (shown[k] == '*' || (shown[k] >= '0' && shown[k] <= '9')) shown[k] = f.digits[digit++];
    }
  }
  const ReasonTexts& reasons = reason_texts();
  // A set of reasons beyond the tables is shown as entry 0, which keeps the lookups below in
  // range.
  unsigned bits = row.answer->reasons < kReasonSets ? row.answer->reasons : 0;
  const char* today = kTodayNames[row.dating->today];
  const char* verdict = kVerdictNames[row.answer->verdict];
  // Writes what stands before value k: {"file": for 0 and ,"line": for 1 in JSON, otherwise a
  // separator from the second value on. Calls must run from 0 to 9 to match the header.
  auto key = [&](int k) {
    if (json) {
      *at++ = k == 0 ? '{' : ',';
      *at++ = '"';
      at = put(at, kFindColumns[k]);
      at = put(at, "\":");
    } else if (k > 0) {
      *at++ = separator(format);
    }
  };
  key(0);
  at = put_text(at, format, row.file, std::strlen(row.file));
  key(1);
  at = put_count(at, static_cast<long long>(row.line));
  key(2);
  at = put_count(at, static_cast<long long>(row.offset));
  key(3);
  at = put_text(at, format, shown, f.length);
  key(4);
  at = put_text(at, format, number, 11);
  key(5);
  at = put_text(at, format, today, std::strlen(today));
  key(6);
  at = put_text(at, format, verdict, std::strlen(verdict));
  key(7);
  if (json) {
    at = put(at, "[");
    at = put(at, reasons.json[bits], reasons.json_length[bits]);
    at = put(at, "]");
  } else {
    at = put_text(at, format, reasons.plain[bits], reasons.plain_length[bits]);
  }
  key(8);
  at = put_count(at, f.score);
  key(9);
  at = put_words(at, format, f.words);
  if (json) *at++ = '}';
  return put(at, format == Format::csv ? "\r\n" : "\n");
}
