// libvek's names, vek_first_list_date, and vek_date_answer on answers
// vek_check could not have given. That the names are those of vekscan's
// rows, and that vek_date_answer dates as vek_date does, the vectors' tests
// show for every text.

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "vek/vek.h"

namespace {

const std::string kVectors = VEK_SOURCE_DIR "/tests/vectors";

struct NameCase {
  const char* (*name)(int);
  int count;
  std::vector<std::string> names;
};

TEST(LibraryNames, EachIndexAndNoneOutOfRange) {
  const NameCase cases[] = {
      {vek_verdict_name, VEK_VERDICT_COUNT, {"valid", "not-valid", "malformed"}},
      {vek_reason_name,
       VEK_REASON_COUNT,
       {"area", "group", "serial", "not-issued", "pocketbook", "blank", "too-few-digits",
        "too-many-digits"}},
      {vek_today_name,
       VEK_TODAY_COUNT,
       {"malformed", "impossible", "itin", "misused", "issued", "assignable", "unknown"}},
  };
  for (const NameCase& c : cases) {
    ASSERT_EQ(static_cast<std::size_t>(c.count), c.names.size());
    for (int k = 0; k < c.count; ++k) {
      ASSERT_NE(c.name(k), nullptr) << k;
      EXPECT_EQ(c.name(k), c.names[k]) << k;
    }
    for (int k : {-1, c.count, c.count + 1, INT_MIN, INT_MAX}) {
      EXPECT_EQ(c.name(k), nullptr) << c.names[0] << "'s table, index " << k;
    }
  }
}

// The indices are the interface's values: a verdict's, a today's, and
// reason k's bit 1 << k.
TEST(LibraryNames, IndexedByTheInterfaceValues) {
  EXPECT_STREQ(vek_verdict_name(VEK_NOT_VALID), "not-valid");
  EXPECT_STREQ(vek_today_name(VEK_TODAY_ASSIGNABLE), "assignable");
  const std::pair<unsigned, const char*> bits[] = {
      {VEK_AREA, "area"},         {VEK_GROUP, "group"},
      {VEK_SERIAL, "serial"},     {VEK_NOT_ISSUED, "not-issued"},
      {VEK_POCKETBOOK, "pocketbook"}, {VEK_BLANK, "blank"},
      {VEK_TOO_FEW_DIGITS, "too-few-digits"}, {VEK_TOO_MANY_DIGITS, "too-many-digits"}};
  for (const auto& [bit, name] : bits) {
    int k = 0;
    while ((1u << k) != bit) ++k;
    EXPECT_STREQ(vek_reason_name(k), name) << bit;
  }
}

// Under Wine the source tree goes by other paths.
bool vectors_here() { return std::filesystem::exists(kVectors + "/inputs.txt"); }

struct ListDateCase {
  std::string data;
  long first_list;  // its VEKDATES.DAT's first list, 0 for none
};

TEST(LibraryFirstListDate, OfEachDataSet) {
  if (!vectors_here()) GTEST_SKIP() << "no source tree";
  const ListDateCase cases[] = {{VEK_SOURCE_DIR "/data", 20031103},
                                {kVectors + "/fixture", 20100104},
                                {kVectors + "/undated", 0}};
  for (const ListDateCase& c : cases) {
    char message[256];
    vek_data* data = vek_open(c.data.c_str(), message, sizeof message);
    ASSERT_NE(data, nullptr) << message;
    EXPECT_EQ(vek_first_list_date(data), c.first_list) << c.data;
    vek_close(data);
  }
}

bool same_dating(const vek_dating& a, const vek_dating& b) {
  return a.today == b.today && a.issued_after == b.issued_after && a.issued_by == b.issued_by;
}

// An answer vek_check could not have given is malformed to date, whatever
// its fields would index.
TEST(LibraryDateAnswer, AnAnswerOutOfRangeIsMalformed) {
  if (!vectors_here()) GTEST_SKIP() << "no source tree";
  char message[256];
  vek_data* data = vek_open((kVectors + "/fixture").c_str(), message, sizeof message);
  ASSERT_NE(data, nullptr) << message;
  vek_answer good;
  vek_check(data, "123-45-6789", 11, &good);
  vek_dating d;
  vek_date_answer(data, &good, &d);
  ASSERT_EQ(d.today, VEK_TODAY_ISSUED);

  struct Bad {
    const char* what;
    void (*spoil)(vek_answer*);
  };
  const Bad cases[] = {
      {"verdict malformed", [](vek_answer* a) { a->verdict = VEK_MALFORMED; }},
      {"verdict 3", [](vek_answer* a) { a->verdict = 3; }},
      {"verdict -1", [](vek_answer* a) { a->verdict = -1; }},
      {"area -1", [](vek_answer* a) { a->area = -1; }},
      {"area 1000", [](vek_answer* a) { a->area = 1000; }},
      {"area INT_MAX", [](vek_answer* a) { a->area = INT_MAX; }},
      {"group -1", [](vek_answer* a) { a->group = -1; }},
      {"group 100", [](vek_answer* a) { a->group = 100; }},
      {"serial -1", [](vek_answer* a) { a->serial = -1; }},
      {"serial 10000", [](vek_answer* a) { a->serial = 10000; }},
  };
  for (const Bad& c : cases) {
    vek_answer a = good;
    c.spoil(&a);
    vek_dating got{-1, -1, -1};
    vek_date_answer(data, &a, &got);
    EXPECT_TRUE(same_dating(got, vek_dating{VEK_TODAY_MALFORMED, 0, 0})) << c.what;
  }
  // The edges of the range are numbers.
  vek_answer edge = good;
  edge.area = 999;
  edge.group = 99;
  edge.serial = 9999;
  vek_date_answer(data, &edge, &d);
  EXPECT_EQ(d.today, VEK_TODAY_ITIN);
  vek_close(data);
}

}  // namespace
