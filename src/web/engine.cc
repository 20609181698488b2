// The engine of the page and of the npm package: libvek and vekscan's
// readers and rows, compiled to WebAssembly with the shipped data built in.
// The page's worker calls the first part; each answer is what vek prints,
// with what vekscan says of the same line (its scans are in engine_scan.cc).
// The package calls the last part: any number of data sets, and many texts
// checked in one call.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine.h"
#include "refdata/data_file.h"
#include "refdata/issue_dates.h"
#include "report/report.h"
#include "vek/vek.h"
#include "records/birth_date.h"
#include "records/input.h"
#include "records/rows.h"
#include "records/tally.h"

namespace {

vek_data* data = nullptr;
char message[512];

// The first of the lists the dating file was built from, yyyymmdd.
long first_list = 0;

// The last check: what vek prints for it, on standard output or error, and
// what vekscan makes of it as a line with its birth date.
std::string printed;
vek_answer last;
RecordAnswer judged;
long born_read;  // the birth date as read, yyyymmdd; 0 when none was read

}  // namespace

const vek_data* shipped_data() { return data; }

namespace {

// Text's answer, as vekscan judges line line of it.
RecordAnswer judge(const vek_data* set, const char* text, std::size_t length, std::uint64_t line) {
  Record record{};
  record.line = line;
  record.length = static_cast<std::uint16_t>(std::min(length, kTextBytesChecked));
  return answer_record(set, record, reinterpret_cast<const unsigned char*>(text), nullptr);
}

// The same, packed at keys.
vek_answer check_packed(const vek_data* set, const char* text, std::size_t length,
                        std::uint64_t line, std::int32_t* keys) {
  RecordAnswer judged = judge(set, text, length, line);
  pack_answer(judged, keys);
  return judged.answer;
}

// The package's one text at a time: the text and its answer's keys in
// buffers of the engine's own, which the package writes and reads in place
// at each check, so that a check makes nothing to free. A string's first
// kTextBytesChecked units take three bytes each at most. The keys are the
// answer's words, then the same keys taken out of them (answer_keys), then
// the numbers of the fields of many keys.
char one_text[kTextBytesChecked * 3];
std::int32_t one_keys[kAnswerWords + kFieldKeys + kManyKeyFields];
RecordAnswer one_judged;

// The one check names each key of a field of many keys (a place, years, a
// date) by a small number, from 1 in the order met, so that the package
// finds its text in an array rather than a hash table. A key has one text
// in a data set that is open (a place's key is its text's address there),
// and the package learns the texts for each data set afresh. At most
// kNumberedMost a field: a key met past them has 0, and the package looks
// it up itself.
constexpr int kNumberedMost = 4095;
constexpr int kNumberingBits = 13;  // twice the slots: the probes stay short
struct Numbering {
  std::int32_t key[1 << kNumberingBits];
  std::uint16_t number[1 << kNumberingBits];  // 0: a free slot
  int count;
};
Numbering numbering[kManyKeyFields];

int number_of(Numbering* numbered, std::int32_t key) {
  constexpr std::uint32_t kMask = (1u << kNumberingBits) - 1;
  for (std::uint32_t slot = static_cast<std::uint32_t>(key) * 0x9e3779b1u >> (32 - kNumberingBits);;
       slot = (slot + 1) & kMask) {
    if (numbered->number[slot] == 0) {
      if (numbered->count == kNumberedMost) return 0;
      numbered->key[slot] = key;
      numbered->number[slot] = static_cast<std::uint16_t>(++numbered->count);
      return numbered->count;
    }
    if (numbered->key[slot] == key) return numbered->number[slot];
  }
}

}  // namespace

extern "C" {

// Opens the data built in at /data; false, with web_message, when it cannot.
EMSCRIPTEN_KEEPALIVE int web_open() {
  data = vek_open("/data", message, sizeof message);
  if (data == nullptr) return 0;
  // libvek has checked the file; only its first list's date is wanted here.
  static unsigned char bytes[kIssueDatesFileSize];
  static IssueDates dates;
  char problem[kIssueDatesProblemSize];
  std::FILE* file = std::fopen("/data/VEKDATES.DAT", "rb");
  if (file != nullptr) {
    std::size_t size = std::fread(bytes, 1, sizeof bytes, file);
    std::fclose(file);
    if (decode_issue_dates(bytes, size, &dates, problem)) first_list = dates.list_date[0];
  }
  return 1;
}

EMSCRIPTEN_KEEPALIVE const char* web_message() { return message; }
EMSCRIPTEN_KEEPALIVE const char* web_date() { return vek_data_date(data); }
EMSCRIPTEN_KEEPALIVE double web_first_list() { return static_cast<double>(first_list); }

// Checks text as vek checks its argument; returns what vek prints. The text
// is also judged as vekscan judges a line, with born as its birth date when
// born_length > 0: its first kTextBytesChecked bytes, the date's first kBornBytesChecked.
EMSCRIPTEN_KEEPALIVE const char* web_check(const char* text, int length, const char* born,
                                           int born_length) {
  vek_check(data, text, static_cast<std::size_t>(length), &last);
  Record record{};
  record.line = 1;
  record.length = static_cast<std::uint16_t>(std::min<std::size_t>(length, kTextBytesChecked));
  record.cut = static_cast<std::size_t>(length) > kTextBytesChecked;
  record.born_length = static_cast<std::size_t>(born_length) > kBornBytesChecked
                           ? kBornTooLong
                           : static_cast<std::uint8_t>(born_length);
  judged = answer_record(data, record, reinterpret_cast<const unsigned char*>(text),
                         reinterpret_cast<const unsigned char*>(born));
  born_read = 0;
  if (record.born_length != 0 && record.born_length != kBornTooLong) {
    parse_birth_date(reinterpret_cast<const unsigned char*>(born), record.born_length, &born_read);
  }
  // vek's own run on the built-in data, with no tone: its answer, usage
  // line or message, in the order vek prints them.
  printed.clear();
  char* said = nullptr;
  std::size_t said_size = 0;
  std::FILE* out = open_memstream(&said, &said_size);
  if (out != nullptr) {
    set_data_directory("/data");
    report_number(out, out, std::string(text, static_cast<std::size_t>(length)).c_str(), nullptr);
    set_data_directory("");
    if (std::fclose(out) == 0) printed.assign(said, said_size);
  }
  std::free(said);
  return printed.c_str();
}

EMSCRIPTEN_KEEPALIVE int web_verdict() { return last.verdict; }
EMSCRIPTEN_KEEPALIVE int web_reasons() { return static_cast<int>(last.reasons); }

// The last check as vekscan judges it, by DatingSlot: today (VEK_TODAY_*);
// issued_after, issued_by; before_birth (BeforeBirth); whether a birth date
// was there but unreadable; the birth date as read; vek_possible.
EMSCRIPTEN_KEEPALIVE double web_dating(int slot) {
  switch (slot) {
    case kDatingToday: return judged.dating.today;
    case kDatingIssuedAfter: return static_cast<double>(judged.dating.issued_after);
    case kDatingIssuedBy: return static_cast<double>(judged.dating.issued_by);
    case kDatingBeforeBirth: return static_cast<int>(judged.before_birth);
    case kDatingBornUnreadable: return judged.born_unreadable;
    case kDatingBorn: return static_cast<double>(born_read);
    case kDatingPossible: return vek_possible(&judged.answer, &judged.dating);
  }
  return 0;
}

// The package's data sets: each a vek_data of its own, opened from dir
// ("" for the current directory); nullptr, with web_message, when vek
// refuses it.
EMSCRIPTEN_KEEPALIVE vek_data* web_open_at(const char* dir) {
  return vek_open(dir, message, sizeof message);
}
EMSCRIPTEN_KEEPALIVE void web_close(vek_data* set) { vek_close(set); }
EMSCRIPTEN_KEEPALIVE const char* web_data_date(const vek_data* set) { return vek_data_date(set); }

// How many bytes of a text are checked, as vekscan checks of a line.
EMSCRIPTEN_KEEPALIVE int web_text_bytes_checked() { return static_cast<int>(kTextBytesChecked); }

// At most this many places in one call of web_check_texts: one an area.
EMSCRIPTEN_KEEPALIVE int web_places_most() { return kAreas; }

EMSCRIPTEN_KEEPALIVE char* web_one_text() { return one_text; }
EMSCRIPTEN_KEEPALIVE int web_one_text_size() { return static_cast<int>(sizeof one_text); }
EMSCRIPTEN_KEEPALIVE std::int32_t* web_one_keys() { return one_keys; }
EMSCRIPTEN_KEEPALIVE int web_numbered_most() { return kNumberedMost; }

// Checks the length bytes at web_one_text as web_check_texts checks a text,
// and writes its keys at web_one_keys, taken out (web_pack_one packs them,
// for web_row). Returns kTheNumber when the text is its number as rows write
// it, ddd-dd-dddd, byte for byte; kTheDigits when it is the number's nine
// digits and nothing else.
EMSCRIPTEN_KEEPALIVE int web_check_one(const vek_data* set, int length) {
  std::size_t size = std::min(static_cast<std::size_t>(length), sizeof one_text);
  one_judged = judge(set, one_text, size, 1);
  std::int32_t* keys = one_keys + kAnswerWords;
  answer_keys(one_judged, keys);
  for (int k = 0; k < kManyKeyFields; ++k) {
    keys[kFieldKeys + k] = number_of(&numbering[k], keys[kManyKeyField[k]]);
  }
  if (one_judged.answer.verdict == VEK_MALFORMED) return kNotTheNumber;
  // Nine digits and two dashes: the rest of its eleven bytes are the digits.
  if (size == 11 && one_text[3] == '-' && one_text[6] == '-') return kTheNumber;
  // Nine digits in nine bytes.
  return size == 9 ? kTheDigits : kNotTheNumber;
}

// The same, for a text of at most 12 bytes given in the call: its bytes in
// order in a, b and c, each's first in its lowest bits. A call with a short
// text in its numbers does not write it into memory first.
EMSCRIPTEN_KEEPALIVE int web_check_short(const vek_data* set, int length, std::int32_t a,
                                         std::int32_t b, std::int32_t c) {
  const std::int32_t words[] = {a, b, c};
  static_assert(sizeof words <= sizeof one_text);
  std::memcpy(one_text, words, sizeof words);
  return web_check_one(set, std::min(length, static_cast<int>(sizeof words)));
}

// The last web_check_one's answer, packed at web_one_keys: only when the
// package has a text of it to learn, by web_row.
EMSCRIPTEN_KEEPALIVE void web_pack_one() { pack_answer(one_judged, one_keys); }

// Checks the count texts at texts, text k the lengths[k] bytes after text
// k - 1 (a NUL ends it sooner, as in vek_check), as vekscan judges a line of
// each, and writes the keys of their answers at keys. Returns how many
// places the answers have, and writes at firsts, for each, which answer is
// the first with it: the package learns those, not each answer's.
EMSCRIPTEN_KEEPALIVE int web_check_texts(const vek_data* set, const char* texts,
                                         const std::int32_t* lengths, int count,
                                         std::int32_t* keys, std::int32_t* firsts) {
  // An area has one place.
  static bool seen[kAreas];
  std::fill(seen, seen + kAreas, false);
  int places = 0;
  const char* at = texts;
  for (int k = 0; k < count; ++k) {
    std::size_t length = static_cast<std::size_t>(lengths[k]);
    vek_answer answer = check_packed(set, at, length, static_cast<std::uint64_t>(k) + 1,
                                            keys + static_cast<std::ptrdiff_t>(k) * kAnswerWords);
    if (answer.place != nullptr && !seen[answer.area]) {
      seen[answer.area] = true;
      firsts[places++] = k;
    }
    at += length;
  }
  return places;
}

// vekscan's JSON line for the answer whose keys are at words, with no input:
// where the package takes each field's text from. "" when memory runs out.
EMSCRIPTEN_KEEPALIVE const char* web_row(const std::int32_t* words) {
  RecordAnswer judged = unpack_answer(words);
  static RowBuffer row;
  row.size = 0;
  Record record{};
  if (!append_row(&row, Format::jsonl, row_columns(false, false, false), nullptr, record,
                  reinterpret_cast<const unsigned char*>(""), judged)) {
    return "";
  }
  row.data[row.size - 1] = '\0';  // its line feed
  return row.data;
}

}  // extern "C"
