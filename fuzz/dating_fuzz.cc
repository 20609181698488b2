// vek_date against a plain model, over fuzzed numbers and dating files. The
// input is flags, the number's text, "|~|", then bytes that shape a dating
// file of a few lists, one of whose bytes may then be overwritten. vek_open
// refuses exactly the files the model finds damaged; on the others every
// answer is the model's.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "number/group_rank.h"
#include "refdata/high_group.h"
#include "refdata/issue_dates.h"
#include "vek/vek.h"

namespace {

// Turns each input into a set of data files in the scratch directory, opens them through the
// library and compares the outcome with a model that reads the dating file's raw bytes at its own
// offsets. shaped_dates builds a well-formed file, which the flags may then damage, and
// model_accepts foretells whether it opens. When it does, vek_check's answer feeds model_date, so
// that verdict is taken as given and the dating and vek_possible are what is tested.
constexpr std::size_t kFirstAt = 1032;
// The 255 date slots of 4 bytes start at 12, so the first table starts at 12 + 1020 = 1032; each
// table has one byte for each of 900 areas by 100 groups.
constexpr std::size_t kLaterAt = kFirstAt + 90000;
constexpr std::size_t kSize = kLaterAt + 90000;

std::uint32_t le32(const std::string& b, std::size_t at) {
  // The top byte is made unsigned before its shift, since 0x80 or more shifted by 24 does not fit
  // a signed int.
  return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8 |
         static_cast<unsigned char>(b[at + 2]) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

int byte_at(const std::string& b, std::size_t at) { return static_cast<unsigned char>(b[at]); }

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

bool real_day(std::uint32_t d) {
  int y = d / 10000, m = d / 100 % 100, day = d % 100;
  const int days[] = {31, leap(y) ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && day >= 1 && day <= days[m - 1];
}

// Whether the bytes are a dating file vek_open must take.
bool model_accepts(const std::string& b, std::uint32_t newest_wanted) {
  if (b.size() != kSize || b.compare(0, 8, "VEKDATES") != 0) return false;
  if (byte_at(b, 8) != 1 || byte_at(b, 9) != 0) return false;
  int count = byte_at(b, 10) | byte_at(b, 11) << 8;
  // 255 marks a missing list in the tables, so list numbers end at 254 and there can be at most
  // 255 lists.
  if (count < 1 || count > 255) return false;
  for (int k = 0; k < 255; ++k) {
    std::uint32_t d = le32(b, 12 + 4 * k);
    // Slots past the count must be zero; used ones must be real days in strictly rising order, so
    // a repeated date is refused.
    if (k >= count ? d != 0 : !real_day(d) || (k > 0 && d <= le32(b, 12 + 4 * (k - 1)))) {
      return false;
    }
  }
  for (int a = 0; a < 900; ++a) {
    for (int g = 0; g < 100; ++g) {
      int first = byte_at(b, kFirstAt + a * 100 + g);
      int later = byte_at(b, kLaterAt + a * 100 + g);
      if ((first != 255 && first >= count) || (later != 255 && later >= count)) return false;
      // The next group cannot show up without this one, nor on an earlier list; the same list is
      // allowed, as one list may move on by several groups.
      if (later != 255 && (first == 255 || first > later)) return false;
      if ((a == 0 || a == 666 || g == 0) && (first != 255 || later != 255)) return false;
    }
  }
  return le32(b, 12 + 4 * (count - 1)) == newest_wanted;
}

bool itin_group(int g) {
  return (g >= 50 && g <= 65) || (g >= 70 && g <= 88) || (g >= 90 && g <= 92) ||
         (g >= 94 && g <= 99);
}

vek_dating model_date(const vek_answer& answer, const std::string* dates) {
  if (answer.verdict == VEK_MALFORMED) return {VEK_TODAY_MALFORMED, 0, 0};
  int a = answer.area, g = answer.group;
  if (a == 0 || a == 666 || g == 0 || answer.serial == 0) return {VEK_TODAY_IMPOSSIBLE, 0, 0};
  if (answer.reasons & VEK_POCKETBOOK) return {VEK_TODAY_MISUSED, 0, 0};
  // Areas from 900 up must return before the look-ups: the tables have 900 rows, and area 900
  // would read past the first table into the other.
  if (a >= 900) return {itin_group(g) ? VEK_TODAY_ITIN : VEK_TODAY_IMPOSSIBLE, 0, 0};
  if (dates == nullptr) return {VEK_TODAY_UNKNOWN, 0, 0};
  int first = byte_at(*dates, kFirstAt + a * 100 + g);
  int later = byte_at(*dates, kLaterAt + a * 100 + g);
  if (first == 255) return {VEK_TODAY_ASSIGNABLE, 0, 0};
  // With first 2 and later 3, the number was issued after list 1's date and by list 3's. A 0
  // leaves that end open: no list came before, or none yet shows the next group.
  long after = first == 0 ? 0 : le32(*dates, 12 + 4 * (first - 1));
  long by = later == 255 ? 0 : le32(*dates, 12 + 4 * later);
  return {VEK_TODAY_ISSUED, after, by};
}

// A dating file shaped by the bytes: a few lists, and for each area a high
// group per list that never goes back, as SSA's lists are.
std::string shaped_dates(std::string_view shape) {
  IssueDates dates{};
  std::memset(dates.first, kNoList, sizeof dates.first);
  std::memset(dates.later, kNoList, sizeof dates.later);
  auto at = [&](std::size_t k) {
    return shape.empty() ? 0 : static_cast<unsigned char>(shape[k % shape.size()]);
  };
  int rank_group[99];
  // Inverts group_rank, so that the loops below can walk ranks 0 to 98 in issuing order and still
  // store by group.
  for (int g = 1; g <= 99; ++g) rank_group[group_rank(static_cast<std::int16_t>(g))] = g;
  dates.list_count = 1 + at(0) % 6;
  for (int k = 0; k < dates.list_count; ++k) dates.list_date[k] = 20030101 + 10000u * k;
  for (int area = 1; area < kDatedAreas; ++area) {
    if (area == kNeverIssuedArea) continue;
    int reached = -1;
    for (int k = 0; k < dates.list_count; ++k) {
      // Steps run from -10 to 29, and only those above 0 move the area on. A byte of 15 for the
      // first list gives step 5, so ranks 0 to 4 get first = 0.
      int step = at(1 + area * 7 + k) % 40 - 10;  // some lists show no new group
      int now = step > 0 ? std::min(98, reached + step) : reached;
      for (int r = reached + 1; r <= now; ++r) dates.first[area][rank_group[r]] = k;
      reached = now;
    }
    for (int r = 0; r + 1 < 99; ++r) {
      // A group is closed by the list that first shows the next rank. The highest rank reached has
      // no such list and keeps kNoList.
      dates.later[area][rank_group[r]] = dates.first[area][rank_group[r + 1]];
    }
  }
  std::string bytes(kIssueDatesFileSize, '\0');
  encode_issue_dates(dates, reinterpret_cast<unsigned char*>(bytes.data()));
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  enter_scratch_dir();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  int flags = data[0];
  std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  std::size_t cut = input.find("|~|");
  std::string text(input.substr(0, std::min<std::size_t>(cut, 40)));
  std::string_view shape = cut == std::string_view::npos ? "" : input.substr(cut + 3);

  bool dated = flags & 1;
  std::string dates = shaped_dates(shape);
  if ((flags & 2) && shape.size() >= 4) {  // one byte overwritten anywhere
    std::size_t at = (static_cast<unsigned char>(shape[0]) << 16 |
                      static_cast<unsigned char>(shape[1]) << 8 |
                      static_cast<unsigned char>(shape[2])) % dates.size();
    dates[at] = shape[3];
  }
  if (flags & 4) dates.resize(dates.size() - 1);
  // Taken after the damage, so the high-group header agrees with the newest date in the file. A
  // count of 3 gives (3 + 254) % 255 = 2, the last used slot; a count overwritten with 0 gives
  // 254, still inside the slots.
  std::uint32_t newest = le32(dates, 12 + 4 * ((byte_at(dates, 10) + 254) % 255));
  char header[kHighGroupHeaderSize + 1];
  std::snprintf(header, sizeof header, "%08lu", static_cast<unsigned long>(newest % 100000000));
  HighGroupTable table;
  std::memset(table.entry, 99, sizeof table.entry);
  unsigned char high[kHighGroupFullFileSize];
  encode_high_group_file(header, table, high);
  put_file(kHighGroupFileName, std::string_view(reinterpret_cast<char*>(high), sizeof high));
  // The number itself is listed, when the flags say so.
  std::string digits;
  for (char c : text) {
    if (c >= '0' && c <= '9') digits += c;
  }
  put_file("FAKEVEKS.LST", (flags & 8) && digits.size() >= 9 ? digits.substr(0, 9) + "\n" : "");
  put_file("VEKWHERE.LST", "001:899:Somewhere\n");
  put_file("VEKWHEN.DAT", "");
  // Successive inputs share the directory, so a dating file left by the one before must go.
  std::remove(kIssueDatesFileName);
  if (dated) put_file(kIssueDatesFileName, dates);

  char message[256] = "";
  vek_data* opened = vek_open("", message, sizeof message);
  bool accepted = !dated || model_accepts(dates, newest);
  FUZZ_CHECK((opened != nullptr) == accepted);
  if (opened == nullptr) {
    FUZZ_CHECK(std::strncmp(message, "VEKDATES.DAT: ", 14) == 0);
    return 0;
  }
  vek_answer answer;
  vek_check(opened, text.data(), text.size(), &answer);
  vek_dating got;
  vek_date(opened, text.data(), text.size(), &got);
  vek_dating want = model_date(answer, dated ? &dates : nullptr);
  FUZZ_CHECK(got.today == want.today);
  FUZZ_CHECK(got.issued_after == want.issued_after);
  FUZZ_CHECK(got.issued_by == want.issued_by);
  // An unknown dating leaves the decision to vek_check's verdict.
  bool possible = want.today == VEK_TODAY_ISSUED || want.today == VEK_TODAY_ASSIGNABLE ||
                  (want.today == VEK_TODAY_UNKNOWN && answer.verdict == VEK_VALID);
  FUZZ_CHECK((vek_possible(&answer, &got) != 0) == possible);
  vek_close(opened);
  return 0;
}
