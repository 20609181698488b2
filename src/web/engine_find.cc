// Finding numbers in a text, for the npm package's find and redact and the
// page's "Find in text": vek_find over the text's bytes, each find judged,
// taken or not by vek_find_taken, and hidden by vek_redact, into records of
// int32 words that JavaScript reads from the engine's memory.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine.h"

namespace {

// A find's record: kFindWords int32 words.
enum FindWord {
  kFindOffset,  // of its first byte in the text
  kFindLength,  // of its text, in bytes: 11, or 9
  kFindScore,
  kFindWordsFound,  // vek_found.words
  kFindTaken,       // vek_find_taken: 1 or 0
  kFindToday,       // VEK_TODAY_*
  kFindHidden,      // 3 words: its text as vek_redact hides it, NUL-padded
  kFindWords = kFindHidden + 3
};

struct Finds {
  std::int32_t* words;
  std::size_t count;
  std::size_t capacity;  // in records
};
Finds finds;

bool add_find(const vek_found& f, const vek_answer& answer, const vek_dating& dating, int flags) {
  if (finds.count == finds.capacity) {
    std::size_t wanted = finds.capacity == 0 ? 256 : finds.capacity * 2;
    void* grown = std::realloc(finds.words, wanted * kFindWords * sizeof(std::int32_t));
    if (grown == nullptr) return false;
    finds.words = static_cast<std::int32_t*>(grown);
    finds.capacity = wanted;
  }
  std::int32_t* record = finds.words + finds.count++ * kFindWords;
  record[kFindOffset] = static_cast<std::int32_t>(f.offset);
  record[kFindLength] = static_cast<std::int32_t>(f.length);
  record[kFindScore] = f.score;
  record[kFindWordsFound] = static_cast<std::int32_t>(f.words);
  record[kFindTaken] = vek_find_taken(&f, &answer, &dating);
  record[kFindToday] = dating.today;
  char hidden[3 * sizeof(std::int32_t)] = {};
  vek_redact(&f, flags, hidden);
  std::memcpy(record + kFindHidden, hidden, sizeof hidden);
  return true;
}

}  // namespace

extern "C" {

// The finds of the length bytes at text on set (the page's data when set is
// null): every candidate, or with every 0 only those taken; each hidden as
// vek_redact does with flags. Returns how many, their records at
// web_found(); -1 when memory ran out. The engine's memory is far below
// 2 GiB: offsets fit in an int32.
EMSCRIPTEN_KEEPALIVE int web_find(const vek_data* set, const char* text, int length, int every,
                                  int flags) {
  if (set == nullptr) set = shipped_data();
  finds.count = 0;
  std::size_t resume = 0;
  std::size_t size = length > 0 ? static_cast<std::size_t>(length) : 0;
  vek_found found[256];
  while (true) {
    std::size_t n = vek_find(text, size, &resume, 0, found, 256);
    for (std::size_t k = 0; k < n; ++k) {
      vek_answer answer;
      vek_dating dating;
      vek_check(set, found[k].digits, 9, &answer);
      vek_date_answer(set, &answer, &dating);
      if (every == 0 && vek_find_taken(&found[k], &answer, &dating) == 0) continue;
      if (!add_find(found[k], answer, dating, flags)) return -1;
    }
    if (n < 256) return static_cast<int>(finds.count);
  }
}

EMSCRIPTEN_KEEPALIVE const std::int32_t* web_found() { return finds.words; }

// The records' layout and the rule table's names, as JSON:
// {"words":9,"offset":0,...,"rules":["dashes",...],"redact_all":1}.
EMSCRIPTEN_KEEPALIVE const char* web_find_layout() {
  static std::string json;
  if (!json.empty()) return json.c_str();
  json = "{\"words\":" + std::to_string(kFindWords) + ",\"offset\":" + std::to_string(kFindOffset) +
         ",\"length\":" + std::to_string(kFindLength) + ",\"score\":" + std::to_string(kFindScore) +
         ",\"found\":" + std::to_string(kFindWordsFound) + ",\"taken\":" +
         std::to_string(kFindTaken) + ",\"today\":" + std::to_string(kFindToday) +
         ",\"hidden\":" + std::to_string(kFindHidden) +
         ",\"redact_all\":" + std::to_string(VEK_REDACT_ALL) + ",";
  const char* rules[32];
  int count = 0;
  while (count < 32 && (rules[count] = vek_find_rule(count, nullptr)) != nullptr) ++count;
  append_json_names(&json, "rules", rules, count);
  json += "}";
  return json.c_str();
}

}  // extern "C"
