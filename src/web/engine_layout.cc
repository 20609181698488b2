// How the engine lays out what it hands JavaScript as numbers: the
// package's answers packed into int32s, and the slots of web_dating. Each
// is written here once; web_layout describes both, as web_names describes
// the names, so that the package and the worker read them rather than
// repeating them.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

#include "engine.h"
#include "records/answer_names.h"
#include "records/rows.h"

namespace {

// The fields of vekscan's row that an answer gives a key for, in the order
// of their keys.
enum PackedField {
  kVerdict, kReasons, kArea, kGroup, kSerial, kPlace, kYears, kToday, kIssuedAfter, kIssuedBy,
  kPossible, kPackedFields
};

// Where a field's key lies: (word >> shift & mask) + offset, as an int32.
// Its keys are offset to offset + count - 1, or anything (count 0). A
// field's text depends on its key alone (area, group and serial are -1 and
// place 0 when malformed; possible is vek_possible's 0 or 1, which
// unpack_answer need not give back: web_row works it out again).
struct Packing {
  Column column;
  int word;
  int shift;
  std::uint32_t mask;
  int offset;
  int count;
};

constexpr std::uint32_t kWhole = 0xffffffff;

constexpr Packing kPacking[kPackedFields] = {
    {Column::verdict, kWordCodes, 0, 0x3, 0, static_cast<int>(std::size(kVerdictNames))},
    {Column::reasons, kWordCodes, 5, 0xfff, 0, static_cast<int>(kReasonSets)},
    {Column::area, kWordFields, 0, 0x3ff, -1, kAreas + 1},
    {Column::group, kWordCodes, 17, 0x7f, -1, 100 + 1},
    {Column::serial, kWordFields, 10, 0x3fff, -1, 10000 + 1},
    {Column::place, kWordPlace, 0, kWhole, 0, 0},
    {Column::years, kWordYears, 0, kWhole, 0, 0},
    {Column::today, kWordCodes, 2, 0x7, 0, kTodayCount},
    {Column::issued_after, kWordIssuedAfter, 0, kWhole, 0, 0},
    {Column::issued_by, kWordIssuedBy, 0, kWhole, 0, 0},
    {Column::possible, kWordCodes, 24, 0x1, 0, 2},
};

// Each key within its word, and no two sharing a bit of it.
constexpr bool keys_apart() {
  for (int f = 0; f < kPackedFields; ++f) {
    if (std::uint64_t{kPacking[f].mask} << kPacking[f].shift >> 32 != 0) return false;
    for (int g = f + 1; g < kPackedFields; ++g) {
      const Packing& p = kPacking[f];
      const Packing& q = kPacking[g];
      if (p.word == q.word && (std::uint64_t{p.mask} << p.shift & std::uint64_t{q.mask} << q.shift)) {
        return false;
      }
    }
  }
  return true;
}
static_assert(keys_apart());

void put(std::int32_t* word, PackedField f, std::int64_t key) {
  const Packing& p = kPacking[f];
  auto bits = static_cast<std::uint32_t>(key - p.offset) & p.mask;
  word[p.word] = static_cast<std::int32_t>(static_cast<std::uint32_t>(word[p.word]) |
                                           bits << p.shift);
}

std::int32_t get(const std::int32_t* word, PackedField f) {
  const Packing& p = kPacking[f];
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(word[p.word]) >> p.shift & p.mask) +
         p.offset;
}

const char* column_name(Column column) {
  for (const ColumnName& c : kColumns) {
    if (c.column == column) return c.name;
  }
  return "";
}

}  // namespace

namespace {

// Each field's key, by PackedField, as the words hold it.
void field_keys(const RecordAnswer& judged, std::int64_t (&key)[kPackedFields]) {
  const vek_answer& answer = judged.answer;
  key[kVerdict] = answer.verdict;
  key[kReasons] = answer.reasons;
  key[kArea] = answer.area;
  key[kGroup] = answer.group;
  key[kSerial] = answer.serial;
  key[kPlace] = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(answer.place));
  key[kYears] = answer.first_year * 10000 + answer.last_year;
  key[kToday] = judged.dating.today;
  key[kIssuedAfter] = judged.dating.issued_after;
  key[kIssuedBy] = judged.dating.issued_by;
  // libvek's rule, so that no reader of the keys restates it.
  key[kPossible] = vek_possible(&answer, &judged.dating);
}

}  // namespace

void pack_answer(const RecordAnswer& judged, std::int32_t* word) {
  std::int64_t key[kPackedFields];
  field_keys(judged, key);
  for (int k = 0; k < kAnswerWords; ++k) word[k] = 0;
  for (int f = 0; f < kPackedFields; ++f) put(word, static_cast<PackedField>(f), key[f]);
}

void answer_keys(const RecordAnswer& judged, std::int32_t* keys) {
  std::int64_t key[kPackedFields];
  field_keys(judged, key);
  for (int f = 0; f < kPackedFields; ++f) {
    keys[f] = static_cast<std::int32_t>(static_cast<std::uint32_t>(key[f] - kPacking[f].offset) &
                                        kPacking[f].mask);
  }
}

static_assert(kFieldKeys == kPackedFields);

namespace {

constexpr int count_many_key_fields() {
  int count = 0;
  for (const Packing& p : kPacking) count += p.count == 0;
  return count;
}
static_assert(count_many_key_fields() == kManyKeyFields);

struct ManyKeyFields {
  int field[kManyKeyFields];
};

constexpr ManyKeyFields many_key_fields() {
  ManyKeyFields many{};
  int k = 0;
  for (int f = 0; f < kPackedFields; ++f) {
    if (kPacking[f].count == 0) many.field[k++] = f;
  }
  return many;
}

constexpr ManyKeyFields kMany = many_key_fields();

}  // namespace

const int kManyKeyField[kManyKeyFields] = {kMany.field[0], kMany.field[1], kMany.field[2],
                                           kMany.field[3]};

RecordAnswer unpack_answer(const std::int32_t* word) {
  RecordAnswer judged{};
  judged.answer.verdict = get(word, kVerdict);
  judged.answer.reasons = static_cast<unsigned>(get(word, kReasons));
  judged.answer.area = get(word, kArea);
  judged.answer.group = get(word, kGroup);
  judged.answer.serial = get(word, kSerial);
  judged.answer.place = reinterpret_cast<const char*>(
      static_cast<std::uintptr_t>(static_cast<std::uint32_t>(get(word, kPlace))));
  judged.answer.first_year = get(word, kYears) / 10000;
  judged.answer.last_year = get(word, kYears) % 10000;
  judged.dating.today = get(word, kToday);
  judged.dating.issued_after = get(word, kIssuedAfter);
  judged.dating.issued_by = get(word, kIssuedBy);
  return judged;
}

extern "C" {

// As JSON: "words", how many int32s an answer has; "fields", for each field
// in the order of its keys, its column's name and where its key lies, as
// kPacking; "dating", the names of web_dating's slots by their number;
// "the_number" and "the_digits", what web_check_one returns for each.
EMSCRIPTEN_KEEPALIVE const char* web_layout() {
  static std::string json;
  if (!json.empty()) return json.c_str();
  json = "{\"words\":" + std::to_string(kAnswerWords) + ",\"fields\":[";
  for (int f = 0; f < kPackedFields; ++f) {
    const Packing& p = kPacking[f];
    json += std::string(f > 0 ? "," : "") + "{\"name\":\"" + column_name(p.column) +
            "\",\"word\":" + std::to_string(p.word) + ",\"shift\":" + std::to_string(p.shift) +
            ",\"mask\":" + std::to_string(p.mask) + ",\"offset\":" + std::to_string(p.offset) +
            ",\"count\":" + std::to_string(p.count) + "}";
  }
  json += "],";
  append_json_names(&json, "dating", kDatingNames, kDatingSlots);
  json += ",\"the_number\":" + std::to_string(kTheNumber) +
          ",\"the_digits\":" + std::to_string(kTheDigits) + "}";
  return json.c_str();
}

}  // extern "C"
