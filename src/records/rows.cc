#include "rows.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "number/digits.h"
#include "row_tables.h"
#include "row_texts.h"

namespace {

bool reserve_rows(RowBuffer* rows, std::size_t more) {
  if (rows->capacity - rows->size >= more) return true;
  std::size_t wanted = rows->capacity == 0 ? 64 * 1024 : rows->capacity;
  while (wanted - rows->size < more) wanted *= 2;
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

// Rows keep this much room past their end, for the moves of fixed size
// below that write past what they mean to.
constexpr std::size_t kSlack = 128;

// The most the columns that are no text of the input or the data take: the
// line, number, names, digits and dates, with their separators or keys.
constexpr std::size_t kFixedColumns = 448;

template <std::size_t N>
char* put_name(char* at, const PaddedNames<N>& names, int k) {
  std::memcpy(at, names.text[k], kNamePad);
  return at + names.length[k];
}

char* put_verdict(char* at, int verdict) { return put_name(at, kVerdicts, verdict); }

char* put_today(char* at, int today) { return put_name(at, kToday, today); }

char* put_pair(char* at, unsigned value) {
  std::memcpy(at, kDigitPairs.text + 2 * value, 2);
  return at + 2;
}

// Exactly width (2, 3 or 4) digits of value.
char* put_digits(char* at, unsigned value, int width) {
  if (width == 3) {
    *at++ = static_cast<char>('0' + value / 100);
    return put_pair(at, value % 100);
  }
  if (width == 4) at = put_pair(at, value / 100 % 100);
  return put_pair(at, value % 100);
}

// The decimal digits of value, two a division, written in place from the
// last: a copy out of a scratch buffer would wait on its small stores.
char* put_number(char* at, unsigned long long value) {
  // How many digits, from how many bits, without a loop: 1233 / 4096 is
  // just above log10(2), so a value of b bits has at least b * 1233 >> 12
  // digits, and one more when it is at least the least of those.
  static constexpr auto kLeast = [] {
    std::array<unsigned long long, 20> least{};  // of k + 1 digits
    least[1] = 10;
    for (std::size_t k = 2; k < least.size(); ++k) least[k] = least[k - 1] * 10;
    return least;
  }();
  std::size_t at_least = static_cast<std::size_t>(std::bit_width(value) * 1233) >> 12;
  std::size_t length = at_least + (value >= kLeast[at_least] ? 1 : 0);
  char* end = at + length;
  char* digit = end;
  while (value > 0xFFFFFFFF) {
    digit -= 2;
    std::memcpy(digit, kDigitPairs.text + 2 * (value % 100), 2);
    value /= 100;
  }
  // The rest in 32 bits, whose divisions cost less: every line number but
  // of the longest files.
  auto low = static_cast<std::uint32_t>(value);
  while (low >= 100) {
    digit -= 2;
    std::memcpy(digit, kDigitPairs.text + 2 * (low % 100), 2);
    low /= 100;
  }
  if (low >= 10) {
    std::memcpy(digit - 2, kDigitPairs.text + 2 * low, 2);
  } else {
    digit[-1] = static_cast<char>('0' + low);
  }
  return end;
}

char* put_text(char* at, Format format, const char* text) {
  return put_text(at, format, reinterpret_cast<const unsigned char*>(text), std::strlen(text));
}

// A text of a table at least kNamePad long: one move when it is short.
char* put_short(char* at, const char* text, std::size_t length) {
  if (length <= kNamePad) {
    std::memcpy(at, text, kNamePad);
  } else {
    std::memcpy(at, text, length);
  }
  return at + length;
}

char* put_years(char* at, const vek_answer& answer) {
  at = put_digits(at, static_cast<unsigned>(answer.first_year), 4);
  if (answer.last_year == answer.first_year) return at;
  *at++ = '-';
  return put_digits(at, static_cast<unsigned>(answer.last_year), 4);
}

char* put_date(char* at, long yyyymmdd) {
  unsigned long date = static_cast<unsigned long>(yyyymmdd);
  at = put_digits(at, static_cast<unsigned>(date / 10000), 4);
  *at++ = '-';
  at = put_digits(at, static_cast<unsigned>(date / 100 % 100), 2);
  *at++ = '-';
  return put_digits(at, static_cast<unsigned>(date % 100), 2);
}

// "ddd-dd-dddd".
char* put_fields(char* at, const vek_answer& answer) {
  at = put_digits(at, static_cast<unsigned>(answer.area), 3);
  *at++ = '-';
  at = put_digits(at, static_cast<unsigned>(answer.group), 2);
  *at++ = '-';
  return put_digits(at, static_cast<unsigned>(answer.serial), 4);
}

constexpr auto kMaskedLength = sizeof kMaskedPrefix - 1;

// A number as --mask shows it: "***-**-" and the last four of the digits vek
// looks at (fewer when there are fewer), and nothing else of the text.
char* put_masked(char* at, const vek_answer& answer, const unsigned char* text,
                 std::size_t length) {
  at = put(at, kMaskedPrefix, kMaskedLength);
  if (answer.verdict != VEK_MALFORMED) return put_digits(at, static_cast<unsigned>(answer.serial), 4);
  char last[4];
  std::size_t seen = 0;
  std::size_t look = length < kDigitsExamined ? length : kDigitsExamined;
  for (std::size_t k = 0; k < look && text[k] != '\0'; ++k) {
    if (text[k] >= '0' && text[k] <= '9') last[seen++ % 4] = static_cast<char>(text[k]);
  }
  for (std::size_t k = seen < 4 ? 0 : seen - 4; k < seen; ++k) *at++ = last[k % 4];
  return at;
}

// A text as shown: what was kept of it, and "..." when it went on. A cut
// text is never longer than kTextBytesChecked.
char* put_shown(char* at, Format format, const unsigned char* text, std::size_t length, bool cut) {
  if (!cut || length > kTextBytesChecked) return put_text(at, format, text, length);
  unsigned char shown[kTextBytesChecked + 3];
  std::memcpy(shown, text, length);
  std::memcpy(shown + length, "...", 3);
  return put_text(at, format, shown, length + 3);
}

char* put_input(char* at, Format format, const Record& record, const unsigned char* text) {
  return put_shown(at, format, text, record.length, record.cut);
}

// What one row is written from.
struct RowParts {
  RowColumns columns;
  const char* file;
  const Record* record;
  const unsigned char* text;
  const RecordAnswer* judged;
  const KeptFields* kept;
  std::size_t place_length;
};

constexpr bool has_column(Column column, RowColumns columns) {
  if (column == Column::file) return columns.file;
  if (column == Column::before_birth) return columns.before_birth;
  return true;
}

// A missing value: JSON's null, or an empty field.
template <Format F>
char* put_none(char* at) {
  return F == Format::jsonl ? put(at, "null", 4) : at;
}

// A value that is no text of the input or the data (digits, names, dates)
// needs no escape in any format: JSON gives it in quotes, TSV and CSV as it
// is. put_value(at) writes it.
template <Format F, typename PutValue>
char* put_plain(char* at, PutValue put_value) {
  if (F == Format::jsonl) *at++ = '"';
  at = put_value(at);
  if (F == Format::jsonl) *at++ = '"';
  return at;
}

// The reasons: JSON's array, or the names with commas, which CSV quotes
// when there are two or more.
template <Format F>
char* put_reasons(char* at, unsigned reasons) {
  static const ReasonTexts& texts = reason_texts();
  unsigned bits = reasons % kReasonSets;
  if (F == Format::jsonl) {
    *at++ = '[';
    at = put_short(at, texts.json[bits], texts.json_length[bits]);
    *at++ = ']';
    return at;
  }
  bool quoted = F == Format::csv && std::memchr(texts.plain[bits], ',', texts.plain_length[bits]);
  if (quoted) *at++ = '"';
  at = put_short(at, texts.plain[bits], texts.plain_length[bits]);
  if (quoted) *at++ = '"';
  return at;
}

// The value of one of vekscan's columns: one rule a column, when it is
// missing and how it is written. A malformed number has no fields; --mask
// leaves no more than its last four digits, and hides the place, years and
// dates, which name the area and group back.
template <Format F, Column C>
char* put_column(char* at, const RowParts& row) {
  [[maybe_unused]] const vek_answer& answer = row.judged->answer;
  [[maybe_unused]] const vek_dating& dating = row.judged->dating;
  [[maybe_unused]] const bool mask = row.columns.mask;
  [[maybe_unused]] const bool fields = answer.verdict != VEK_MALFORMED;
  if constexpr (C == Column::file) {
    return put_text(at, F, row.file);
  } else if constexpr (C == Column::line) {
    return put_number(at, row.record->line);
  } else if constexpr (C == Column::input) {
    if (!mask) return put_input(at, F, *row.record, row.text);
    return put_plain<F>(at,
                        [&](char* p) { return put_masked(p, answer, row.text, row.record->length); });
  } else if constexpr (C == Column::number) {
    if (!fields) return put_none<F>(at);
    return put_plain<F>(at, [&](char* p) {
      return mask ? put_digits(put(p, kMaskedPrefix, kMaskedLength),
                               static_cast<unsigned>(answer.serial), 4)
                  : put_fields(p, answer);
    });
  } else if constexpr (C == Column::verdict) {
    return put_plain<F>(at, [&](char* p) { return put_verdict(p, answer.verdict); });
  } else if constexpr (C == Column::reasons) {
    return put_reasons<F>(at, answer.reasons);
  } else if constexpr (C == Column::area) {
    if (!fields || mask) return put_none<F>(at);
    return put_plain<F>(at, [&](char* p) {
      return put_digits(p, static_cast<unsigned>(answer.area), 3);
    });
  } else if constexpr (C == Column::group) {
    if (!fields || mask) return put_none<F>(at);
    return put_plain<F>(at, [&](char* p) {
      return put_digits(p, static_cast<unsigned>(answer.group), 2);
    });
  } else if constexpr (C == Column::serial) {
    if (!fields || mask) return put_none<F>(at);
    return put_plain<F>(at, [&](char* p) {
      return put_digits(p, static_cast<unsigned>(answer.serial), 4);
    });
  } else if constexpr (C == Column::place) {
    if (answer.place == nullptr || mask) return put_none<F>(at);
    return put_text(at, F, reinterpret_cast<const unsigned char*>(answer.place), row.place_length);
  } else if constexpr (C == Column::years) {
    if (answer.first_year == 0 || mask) return put_none<F>(at);
    return put_plain<F>(at, [&](char* p) { return put_years(p, answer); });
  } else if constexpr (C == Column::today) {
    return put_plain<F>(at, [&](char* p) { return put_today(p, dating.today); });
  } else if constexpr (C == Column::possible) {
    // JSON's true or false; yes or no, as before_birth, in TSV and CSV.
    bool possible = vek_possible(&answer, &dating) != 0;
    if (F == Format::jsonl) return possible ? put(at, "true", 4) : put(at, "false", 5);
    return possible ? put(at, "yes", 3) : put(at, "no", 2);
  } else if constexpr (C == Column::issued_after) {
    if (dating.issued_after == 0 || mask) return put_none<F>(at);
    return put_plain<F>(at, [&](char* p) { return put_date(p, dating.issued_after); });
  } else if constexpr (C == Column::issued_by) {
    if (dating.issued_by == 0 || mask) return put_none<F>(at);
    return put_plain<F>(at, [&](char* p) { return put_date(p, dating.issued_by); });
  } else {
    static_assert(C == Column::before_birth, "a rule for each column");
    if (row.judged->before_birth == BeforeBirth::unknown) return put_none<F>(at);
    return put_plain<F>(at, [&](char* p) {
      return put(p, kBeforeBirthNames[static_cast<int>(row.judged->before_birth)]);
    });
  }
}

// The k-th kept field of the row: empty past the record's own fields; with
// --mask, the number's own shown as the input is, when the record has it.
template <Format F>
char* put_kept(char* at, std::size_t k, const RowParts& row) {
  constexpr bool json = F == Format::jsonl;
  const KeptFields* kept = row.kept;
  bool has = kept != nullptr && k < kept->count;
  if (row.columns.mask && k == row.columns.number_field && has) {
    if (json) *at++ = '"';
    at = put_masked(at, row.judged->answer, row.text, row.record->length);
    if (json) *at++ = '"';
    return at;
  }
  if (!has) return json ? put(at, "\"\"", 2) : at;
  return put_shown(at, F, kept->fields[k].text, kept->fields[k].length, kept->fields[k].cut);
}

// Column K of kColumns, and the separator after it (',' in JSON, after its
// key and value).
template <Format F, std::size_t K>
char* put_column_at(char* at, const RowParts& row) {
  if (!has_column(kColumns[K].column, row.columns)) return at;
  if (F == Format::jsonl) at = put(at, kJsonKeys.text[K], kJsonKeys.length[K]);
  at = put_column<F, kColumns[K].column>(at, row);
  *at++ = F == Format::tsv ? '\t' : ',';
  return at;
}

// The row: each column followed by a separator, the last one then made the
// row's end. The columns are known when this is compiled: no test of which
// column it is at run time.
template <Format F, std::size_t... K>
char* put_row(char* at, const RowParts& row, std::index_sequence<K...>) {
  constexpr bool json = F == Format::jsonl;
  if (json) *at++ = '{';
  if (row.columns.fields > 0) {
    const RecordKeys* keys = json ? row.columns.keys : nullptr;
    if (json) {
      *at++ = '"';
      at = put(at, kKeptKey, sizeof kKeptKey - 1);
      at = put(at, keys != nullptr ? "\":{" : "\":[", 3);
    }
    for (std::size_t k = 0; k < row.columns.fields; ++k) {
      if (keys != nullptr) {
        std::size_t from = k > 0 ? keys->end[k - 1] : 0;
        at = put(at, keys->text + from, keys->end[k] - from);
      }
      at = put_kept<F>(at, k, row);
      *at++ = F == Format::tsv ? '\t' : ',';
    }
    if (json) at[-1] = keys != nullptr ? '}' : ']', *at++ = ',';
  }
  ((at = put_column_at<F, K>(at, row)), ...);
  --at;
  if (json) *at++ = '}';
  if (F == Format::csv) *at++ = '\r';
  *at++ = '\n';
  return at;
}

// The bytes a text takes at most once written.
std::size_t most_written(std::size_t length) { return kMostGrowth * length + 2; }

}  // namespace

void free_rows(RowBuffer* rows) {
  std::free(rows->data);
  *rows = RowBuffer{nullptr, 0, 0};
}

KeptFields field_texts(const Field* fields, std::size_t count, const unsigned char* bytes,
                       FieldText (&texts)[kKeptFields]) {
  if (count > kKeptFields) count = kKeptFields;
  for (std::size_t k = 0; k < count; ++k) {
    texts[k] = FieldText{bytes + fields[k].offset, fields[k].length, fields[k].cut};
  }
  return KeptFields{texts, count};
}

void record_keys(const KeptFields& names, RecordKeys* keys) {
  keys->count = 0;
  std::size_t used = 0;
  for (std::size_t k = 0; k < names.count && k < kKeptFields; ++k) {
    // The name as a row shows a text, its quotes off.
    char name[6 * (kTextBytesChecked + 3) + 2];
    const FieldText& f = names.fields[k];
    std::size_t length;
    if (f.length == 0 && !f.cut) {
      length = static_cast<std::size_t>(std::snprintf(name, sizeof name, "field_%llu",
                                                      static_cast<unsigned long long>(k) + 1));
    } else {
      length = put_shown(name, Format::jsonl, f.text, f.length, f.cut) - name - 2;
      std::memmove(name, name + 1, length);
    }
    // The first of name, name_2, name_3... that no earlier key is.
    char suffix[24] = "";
    std::size_t suffix_length = 0;
    for (unsigned long long n = 2;; ++n) {
      bool taken = false;
      for (std::size_t j = 0; j < keys->count && !taken; ++j) {
        std::size_t from = j > 0 ? keys->end[j - 1] : 0;
        const char* key = keys->text + from + 1;
        std::size_t key_length = keys->end[j] - from - 3;
        taken = key_length == length + suffix_length && std::memcmp(key, name, length) == 0 &&
                std::memcmp(key + length, suffix, suffix_length) == 0;
      }
      if (!taken) break;
      suffix_length = static_cast<std::size_t>(std::snprintf(suffix, sizeof suffix, "_%llu", n));
    }
    char* at = keys->text + used;
    *at++ = '"';
    at = put(at, name, length);
    at = put(at, suffix, suffix_length);
    at = put(at, "\":", 2);
    used = at - keys->text;
    keys->end[k] = used;
    keys->count = k + 1;
  }
}

bool append_header(RowBuffer* rows, Format format, RowColumns columns, const KeptFields* names) {
  if (format == Format::jsonl) return true;
  std::size_t most = kFixedColumns + kSlack;
  for (std::size_t k = 0; names != nullptr && k < names->count; ++k) {
    most += most_written(names->fields[k].length) + 1;
  }
  if (!reserve_rows(rows, most)) return false;
  char* at = rows->data + rows->size;
  char sep = format == Format::tsv ? '\t' : ',';
  for (std::size_t k = 0; k < columns.fields; ++k) {
    if (names != nullptr && k < names->count) {
      at = put_text(at, format, names->fields[k].text, names->fields[k].length);
    }
    *at++ = sep;
  }
  bool first = true;
  for (const ColumnName& c : kColumns) {
    if (!has_column(c.column, columns)) continue;
    if (!first) *at++ = sep;
    first = false;
    at = put(at, c.name);
  }
  at = put(at, format == Format::csv ? "\r\n" : "\n");
  rows->size = at - rows->data;
  return true;
}

bool append_row(RowBuffer* rows, Format format, RowColumns columns, const char* file,
                const Record& record, const unsigned char* text, const RecordAnswer& judged,
                const KeptFields* kept) {
  const vek_answer& answer = judged.answer;
  std::size_t place_length = answer.place != nullptr ? std::strlen(answer.place) : 0;
  std::size_t file_length = columns.file ? std::strlen(file) : 0;
  // Every text at its most grown, and room for the rest.
  std::size_t most = most_written(file_length) + most_written(record.length + 3) +
                     most_written(place_length) + kFixedColumns + kSlack;
  for (std::size_t k = 0; k < columns.fields; ++k) {
    most += kept != nullptr && k < kept->count ? most_written(kept->fields[k].length + 3) + 1 : 3;
  }
  if (columns.keys != nullptr) most += columns.keys->end[columns.keys->count - 1];
  if (!reserve_rows(rows, most)) return false;
  RowParts row{columns, file, &record, text, &judged, kept, place_length};
  char* at = rows->data + rows->size;
  constexpr auto kAll = std::make_index_sequence<kColumnCount>();
  switch (format) {
    case Format::tsv: at = put_row<Format::tsv>(at, row, kAll); break;
    case Format::csv: at = put_row<Format::csv>(at, row, kAll); break;
    case Format::jsonl: at = put_row<Format::jsonl>(at, row, kAll); break;
  }
  rows->size = at - rows->data;
  return true;
}
