#pragma once

// What the engine's parts share.

// Each function JavaScript calls is marked EMSCRIPTEN_KEEPALIVE, which
// exports it.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "vek/vek.h"
#include "records/record_answer.h"
#include "records/tally.h"

// The data built in, once web_open has opened it.
const vek_data* shipped_data();

// One of the counts a scan gives: what it counts (records, verdict, reason,
// today, before_birth, born_unreadable), the name within that, and how many.
struct CountEntry {
  const char* of;
  const char* name;
  double value;
};

// Every count in the order the page is given them.
inline constexpr std::size_t kCountEntries = 1 + 3 + kReasonCount + kTodayCount + 2 + 1;
void count_entries(const Tally& tally, CountEntry (&entries)[kCountEntries]);

// Areas 000 to 999.
inline constexpr int kAreas = 1000;

// What web_check_texts writes for each text: int32s, one a word, that hold
// a key for each field of vekscan's row, from which web_row makes the
// field's text, so that the package makes each text once. Where each key
// lies among the words is engine_layout.cc's, which web_layout describes.
enum AnswerWord {
  kWordCodes, kWordFields, kWordPlace, kWordYears, kWordIssuedAfter, kWordIssuedBy, kAnswerWords
};
void pack_answer(const RecordAnswer& judged, std::int32_t* word);
RecordAnswer unpack_answer(const std::int32_t* word);
// The keys that the packed words hold, taken out, one an int32, in
// web_layout's order of fields: each key less its field's offset.
inline constexpr int kFieldKeys = 11;
void answer_keys(const RecordAnswer& judged, std::int32_t* keys);
// The fields of many keys (count 0 in web_layout), by their place among
// the keys taken out, in web_layout's order.
inline constexpr int kManyKeyFields = 4;
extern const int kManyKeyField[kManyKeyFields];

// What web_check_one says of a text and its number, so that the package
// gives the text itself as the number's text, or makes it from the text's
// own digits; web_layout gives the two by name.
enum NumberInText { kNotTheNumber, kTheNumber, kTheDigits };

// What web_dating gives of the last check, by its slot, and the slots'
// names, in the same order, as web_layout gives them.
enum DatingSlot {
  kDatingToday, kDatingIssuedAfter, kDatingIssuedBy, kDatingBeforeBirth, kDatingBornUnreadable,
  kDatingBorn, kDatingPossible, kDatingSlots
};
inline constexpr const char* kDatingNames[kDatingSlots] = {
    "today", "issued_after", "issued_by", "before_birth", "born_unreadable", "born", "possible"};

// "key":["name",...] onto json: the names are plain ASCII, with no escapes.
void append_json_names(std::string* json, const char* key, const char* const* names, int count);
