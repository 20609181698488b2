// vek_find: the candidates for numbers in a text, and the context score of
// each, from the one rule table below.

#include <cstdint>
#include <cstring>

#include "vek/vek.h"

namespace {

// The rules: the spellings first (by VEK_DASHES...), then the words. A
// word's pattern is one or more alternatives split by '|'; in one, a letter
// matches its letter in either case, ' ' any run (or none) of blanks, '-',
// '_' and '.', '.' an optional full stop, '#' a '#' after optional blanks,
// and a '*' at its end any letters after it. Without '*', a word may end in
// one 's' ("SSNs"). A word starts and ends at a boundary: no letter beside it.
struct FindRule {
  const char* name;
  const char* pattern;  // nullptr for a spelling
  int weight;
};

constexpr FindRule kRules[] = {
    {"dashes", nullptr, 1},
    {"spaces", nullptr, 0},
    {"dots", nullptr, 0},
    {"plain", nullptr, 0},
    // Words that say the number is one.
    {"ssn", "ssn|ss no.|ss num*|ss#", 4},
    {"social security", "social security*|social sec.", 4},
    {"soc. sec.", "soc. sec.", 4},
    {"taxpayer", "taxpayer*", 3},
    {"tin", "tin", 3},
    {"itin", "itin", 3},
    // Words that mark numbers of other kinds.
    {"phone", "phone*|telephone*|mobile|cell", -3},
    {"tel", "tel.|tel#", -3},
    {"fax", "fax", -3},
    {"order", "order*", -3},
    {"invoice", "invoice*|inv#", -3},
    {"account", "account*|acct*", -3},
    {"routing", "routing|aba", -3},
    {"ein", "ein|fein|employer id*", -3},
    {"zip", "zip*|postal code", -3},
    {"tracking", "tracking", -3},
    {"ticket", "ticket*", -3},
    {"card", "credit card*|debit card*|card num*|card no.|cc#", -3},
};
constexpr int kRuleCount = sizeof kRules / sizeof kRules[0];
constexpr int kFirstWord = VEK_PLAIN + 1;
static_assert(kRuleCount <= 32, "a rule a bit of vek_found.words");

// Candidates' layout: the most bytes one takes, and how far past it a byte
// is looked at to tell whether it stands alone.
constexpr std::size_t kLongest = 11;
constexpr std::size_t kLookPast = 2;
static_assert(VEK_FIND_CONTEXT >= 2 * VEK_FIND_WINDOW + 8, "the context holds two windows");

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool is_letter(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
unsigned char lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }
bool is_gap(unsigned char c) { return c == ' ' || c == '\t' || c == '-' || c == '_' || c == '.'; }
bool is_blank(unsigned char c) { return c == ' ' || c == '\t'; }

// Where the alternative pattern[0, n) matching at text[at] ends, or 0.
std::size_t match_at(const unsigned char* text, std::size_t at, std::size_t end,
                     const char* pattern, std::size_t n) {
  std::size_t k = at;
  for (std::size_t p = 0; p < n; ++p) {
    char c = pattern[p];
    if (c == ' ') {
      while (k < end && is_gap(text[k])) ++k;
    } else if (c == '.') {
      if (k < end && text[k] == '.') ++k;
    } else if (c == '#') {
      while (k < end && is_blank(text[k])) ++k;
      if (k >= end || text[k] != '#') return 0;
      ++k;
    } else if (c == '*') {
      while (k < end && is_letter(text[k])) ++k;
    } else {
      if (k >= end || lower(text[k]) != static_cast<unsigned char>(c)) return 0;
      ++k;
    }
  }
  if (n > 0 && pattern[n - 1] != '*' && k < end && lower(text[k]) == 's' &&
      (k + 1 >= end || !is_letter(text[k + 1])) && is_letter(text[k - 1])) {
    ++k;
  }
  if (k < end && is_letter(text[k]) && is_letter(text[k - 1])) return 0;
  return k;
}

// Whether rule's word starts at text[at], ending by end.
bool rule_matches(const FindRule& rule, const unsigned char* text, std::size_t at,
                  std::size_t end) {
  const char* alternative = rule.pattern;
  while (true) {
    const char* bar = std::strchr(alternative, '|');
    std::size_t n = bar != nullptr ? static_cast<std::size_t>(bar - alternative)
                                   : std::strlen(alternative);
    if (match_at(text, at, end, alternative, n) != 0) return true;
    if (bar == nullptr) return false;
    alternative = bar + 1;
  }
}

// For each letter, the word rules that have an alternative starting with it.
struct FirstLetters {
  std::uint32_t rules[26];
};

constexpr FirstLetters first_letters() {
  FirstLetters first{};
  for (int k = kFirstWord; k < kRuleCount; ++k) {
    bool start = true;
    for (const char* p = kRules[k].pattern; *p != '\0'; ++p) {
      if (start && *p >= 'a' && *p <= 'z') first.rules[*p - 'a'] |= 1u << k;
      start = *p == '|';
    }
  }
  return first;
}
constexpr FirstLetters kFirstLetters = first_letters();

// The words' score in text[from, end), their bits into *words. A word starts
// where no letter is before it (text[from - 1] counts when from > start).
int score_words(const unsigned char* text, std::size_t start, std::size_t from,
                std::size_t end, unsigned long* words) {
  int score = 0;
  unsigned long found = 0;
  for (std::size_t at = from; at < end; ++at) {
    if (!is_letter(text[at]) || (at > start && is_letter(text[at - 1]))) continue;
    unsigned char c = lower(text[at]);
    std::uint32_t rules = c >= 'a' && c <= 'z' ? kFirstLetters.rules[c - 'a'] & ~found : 0;
    for (; rules != 0; rules &= rules - 1) {
      int k = __builtin_ctz(rules);
      if (rule_matches(kRules[k], text, at, end)) {
        found |= 1ul << k;
        score += kRules[k].weight;
      }
    }
  }
  *words |= found;
  return score;
}

// Whether digits joined to a candidate's side make it part of a longer
// number: sep then a digit (going out from the candidate).
bool joined(unsigned char sep, unsigned char digit, int spelling) {
  if (!is_digit(digit)) return false;
  return sep == '-' || sep == '.' || (spelling == VEK_SPACES && sep == ' ');
}

// Fast skip to the next digit: eight bytes at a time.
std::size_t next_digit(const unsigned char* text, std::size_t at, std::size_t end) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  while (at + 8 <= end) {
    std::uint64_t word;
    std::memcpy(&word, text + at, 8);
    std::uint64_t x = word ^ (kOnes * '0');  // a digit is now below 10
    if (((x - kOnes * 10) & ~x & (kOnes * 0x80)) != 0) break;
    at += 8;
  }
  while (at < end && !is_digit(text[at])) ++at;
  return at;
}

// The spelling of a candidate whose first digit is at, or -1. Its length
// into *length.
int candidate_at(const unsigned char* text, std::size_t at, std::size_t end,
                 std::size_t* length) {
  std::size_t run = at;
  while (run < end && is_digit(text[run])) ++run;
  if (run - at == 9) {
    *length = 9;
    return VEK_PLAIN;
  }
  if (run - at != 3 || run + 8 > end) return -1;
  unsigned char sep = text[run];
  int spelling = sep == '-' ? VEK_DASHES : sep == ' ' ? VEK_SPACES : sep == '.' ? VEK_DOTS : -1;
  if (spelling < 0) return -1;
  const unsigned char* rest = text + run;
  if (!is_digit(rest[1]) || !is_digit(rest[2]) || rest[3] != sep) return -1;
  for (int k = 4; k < 8; ++k) {
    if (!is_digit(rest[k])) return -1;
  }
  *length = 11;
  return spelling;
}

// Whether the candidate at text[at, at + length) stands alone; the bytes
// before at are looked at from start.
bool stands_alone(const unsigned char* text, std::size_t start, std::size_t at,
                  std::size_t length, std::size_t end, int spelling) {
  if (at > start) {
    unsigned char c = text[at - 1];
    if (is_letter(c) || is_digit(c)) return false;
    if (at - 1 > start && joined(c, text[at - 2], spelling)) return false;
  }
  std::size_t after = at + length;
  if (after < end) {
    unsigned char c = text[after];
    if (is_letter(c) || is_digit(c)) return false;
    if (after + 1 < end && joined(c, text[after + 1], spelling)) return false;
  }
  return true;
}

// Where the last candidate that ends by offset ends, looking from from; 0
// when none does. A window stops there: its words are that one's.
std::size_t candidate_end(const unsigned char* text, std::size_t from, std::size_t offset,
                          std::size_t length) {
  std::size_t floor = 0;
  for (std::size_t at = from; at < offset; ++at) {
    if (!is_digit(text[at]) || (at > 0 && is_digit(text[at - 1]))) continue;
    std::size_t n = 0;
    int spelling = candidate_at(text, at, length, &n);
    if (spelling >= 0 && at + n <= offset && stands_alone(text, 0, at, n, length, spelling)) {
      floor = at + n;
    }
  }
  return floor;
}

bool has_letter(const unsigned char* text, std::size_t from, std::size_t end) {
  for (std::size_t at = from; at < end; ++at) {
    if (is_letter(text[at])) return true;
  }
  return false;
}

// The words' score in text[from, end), stopping at the candidate before
// the one scored, if any. Most windows have no letter: nothing to look for.
int score_window(const unsigned char* text, std::size_t from, std::size_t end,
                 std::size_t length, unsigned long* words) {
  if (!has_letter(text, from, end)) return 0;
  std::size_t floor = candidate_end(text, from, end, length);
  return score_words(text, 0, from > floor ? from : floor, end, words);
}

// The window a candidate at offset is scored by: up to VEK_FIND_WINDOW bytes
// of its line before it, after the candidate before it, if any; when only
// blanks and punctuation are there, the line before's last VEK_FIND_WINDOW
// bytes too.
int score_before(const unsigned char* text, std::size_t offset, std::size_t length,
                 unsigned long* words) {
  std::size_t from = offset > VEK_FIND_WINDOW ? offset - VEK_FIND_WINDOW : 0;
  std::size_t line = offset;
  while (line > from && text[line - 1] != '\n' && text[line - 1] != '\r') --line;
  bool bare = true;
  for (std::size_t k = line; k < offset && bare; ++k) {
    bare = !is_letter(text[k]) && !is_digit(text[k]);
  }
  int score = score_window(text, line, offset, length, words);
  if (!bare || line == 0) return score;
  if (text[line - 1] != '\n' && text[line - 1] != '\r') return score;
  // The line end, and the line before it.
  std::size_t end = line - 1;
  if (text[end] == '\n' && end > 0 && text[end - 1] == '\r') --end;
  std::size_t before = end > VEK_FIND_WINDOW ? end - VEK_FIND_WINDOW : 0;
  std::size_t start = end;
  while (start > before && text[start - 1] != '\n' && text[start - 1] != '\r') --start;
  return score + score_window(text, start, end, length, words);
}

}  // namespace

size_t vek_find(const char* text, size_t length, size_t* resume, int flags, vek_found* found,
                size_t capacity) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  const bool more = (flags & VEK_FIND_MORE) != 0;
  // With more to come, a candidate must end kLookPast bytes before the end.
  const std::size_t last = more ? (length > kLongest + kLookPast ? length - kLongest - kLookPast : 0)
                                : length;
  std::size_t at = *resume < length ? *resume : length;
  // A run of digits begun before *resume is no candidate's start.
  while (at > 0 && at < length && is_digit(bytes[at]) && is_digit(bytes[at - 1])) ++at;
  std::size_t count = 0;
  while (count < capacity) {
    at = next_digit(bytes, at, length);
    if (at >= length || (more && at >= last)) break;
    std::size_t candidate_length = 0;
    int spelling = at > 0 && is_digit(bytes[at - 1]) ? -1 : candidate_at(bytes, at, length, &candidate_length);
    if (spelling >= 0 && (!more || at + candidate_length + kLookPast <= length) &&
        stands_alone(bytes, 0, at, candidate_length, length, spelling)) {
      vek_found* f = &found[count++];
      f->offset = at;
      f->length = candidate_length;
      f->spelling = spelling;
      std::size_t n = 0;
      for (std::size_t k = at; k < at + candidate_length; ++k) {
        if (is_digit(bytes[k])) f->digits[n++] = static_cast<char>(bytes[k]);
      }
      f->digits[n] = '\0';
      f->words = 0;
      f->score = kRules[spelling].weight + score_before(bytes, at, length, &f->words);
      at += candidate_length;
      continue;
    }
    // Past this run of digits: no candidate starts inside it.
    while (at < length && is_digit(bytes[at])) ++at;
  }
  *resume = at < length ? at : length;
  return count;
}

int vek_find_score(const char* text, size_t length, unsigned long* words) {
  unsigned long found = 0;
  std::size_t end = 0;
  while (end < length && text[end] != '\0') ++end;
  int score = score_words(reinterpret_cast<const unsigned char*>(text), 0, 0, end, &found);
  if (words != nullptr) *words = found;
  return score;
}

const char* vek_find_rule(int index, int* weight) {
  if (index < 0 || index >= kRuleCount) return nullptr;
  if (weight != nullptr) *weight = kRules[index].weight;
  return kRules[index].name;
}
