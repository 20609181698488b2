#include "agreement.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "e2e_fixture.h"
#include "number/group_rank.h"
#include "refdata/high_group.h"
#include "scratch_dir.h"
#include "vek/vek.h"

std::string read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

RunResult vek_output(int verdict, bool pocketbook, const char* where, int first_year,
                     int last_year) {
  if (verdict == VEK_MALFORMED) return {"", kUsage, 1};
  if (verdict == VEK_NOT_VALID) return {(pocketbook ? kAlert : "") + kNotValid, "", 0};
  std::string out;
  if (where != nullptr) out += place(where);
  if (first_year != 0) {
    std::string span = std::to_string(first_year);
    if (last_year != first_year) span += "-" + std::to_string(last_year);
    out += years(span);
  }
  return {out, "", 0};
}

namespace {

void write_shipped() {
  for (const char* name : {"VEKHIGH.DAT", "FAKEVEKS.LST", "VEKWHERE.LST", "VEKWHEN.DAT"}) {
    std::filesystem::copy_file(std::filesystem::path(VEK_SOURCE_DIR) / "data" / name, name);
  }
}

void write_plain_fixture() { write_fixture(); }

// The fixture with what the list reader makes of CR LF, Ctrl-Z, long lines
// and a gap between ranges, and years that run backwards.
void write_awkward_fixture() {
  write_fixture();
  write_file("VEKWHEN.DAT", year_file({{123, 9, 36, 50}, {123, 45, 98, 3}, {300, 9, 80, 70},
                                       {300, 99, 5, 5}, {728, 3, 37, 63}}));
  write_file("FAKEVEKS.LST", std::string(127, '1') + "123450001\n" + "123450002" +
                                 std::string(118, 'x') + "\r\n123450003\n\x1a" "123450004\n");
  write_file("VEKWHERE.LST",
             "001:003:New Hampshire\r\n"
             "010:020:a range after a gap: 004 to 009 have none\n"
             "  021:  122:leading spaces: one: two\n"
             "123:123:\x01\x7f control bytes\n"
             "124:700:" + std::string(40, 'p') + "\n"
             "701:728:cut short by Ctrl-Z\x1a\n");
}

// Lists unlike the shipped ones: more pocketbook numbers than libvek's first
// allocation holds, lines that are not nine digits, and places found past
// the first 127-byte piece of a long line. (A place in a piece cut short
// has no line feed of its own, which an answer cannot tell: the end-to-end
// tests have those.)
void write_unusual_lists() {
  write_fixture();
  std::string pocketbook;
  for (int k = 0; k < 150; ++k) {
    char line[40];
    std::snprintf(line, sizeof line, "%03d%02d%04d%s\n", 1 + k * 37 % 728, 1 + k % 99, 1000 + k,
                  k % 3 == 0 ? " and a note" : "");
    pocketbook += line;
  }
  pocketbook += "12345678\n" "1234567:8\n" " 12345678\n" "-12345678\n" "123-45-6789\n" "1234567890\n";
  write_file("FAKEVEKS.LST", pocketbook);
  write_file("VEKWHERE.LST",
             std::string(127, 'x') + "003:050:the second piece\n" +
             std::string(254, 'y') + "051:200:the third piece\n" +
             std::string(126, 'z') + ":" + "201:300:after a piece with one colon: a: b\n" +
             std::string(127, 'w') + "302:727:a gap before it\n" + "728:728:the last\n");
}

// The group issued right after group in the issuing order; 0 after 99.
int group_after(int group) {
  int rank = group_rank(static_cast<std::int16_t>(group));
  for (int g = 1; g <= 99; ++g) {
    if (group_rank(static_cast<std::int16_t>(g)) == rank + 1) return g;
  }
  return 0;
}

std::string spelled(int area, int group, int serial) {
  const char* forms[] = {"%03d-%02d-%04d", "%03d%02d%04d", "%03d %02d %04d", "%03d/%02d/%04d"};
  char text[40];
  std::snprintf(text, sizeof text, forms[(area + group) % 4], area, group, serial);
  return text;
}

}  // namespace

const std::vector<DataSet>& agreement_data_sets() {
  static const std::vector<DataSet> sets = {
      {"shipped data", write_shipped, {}},
      {"fixture", write_plain_fixture, {}},
      {"fixture with awkward data", write_awkward_fixture,
       {"123-45-0001", "123-45-0002", "123-45-0003", "123-45-0004"}},
      // The numbers the lines that are not nine digits would spell, were
      // their other characters taken for digits.
      {"fixture with unusual lists", write_unusual_lists, {"123-45-6742", "123-45-6788"}},
  };
  return sets;
}

std::vector<std::string> agreement_arguments(const DataSet& set) {
  std::string high_file = read_file("VEKHIGH.DAT");
  HighGroupTable table;
  EXPECT_TRUE(decode_high_group_file(reinterpret_cast<const unsigned char*>(high_file.data()),
                                     high_file.size(), nullptr, &table));
  std::vector<std::string> args;
  for (int area = 0; area <= 999; ++area) {
    int high = area <= kHighestArea ? table.entry[area] % 100 : 99;
    int serial = area % 97 == 0 ? 0 : 1 + area * 37 % 9999;
    for (int group : {0, 1, high, group_after(high)}) args.push_back(spelled(area, group, serial));
  }
  std::istringstream list(read_file("FAKEVEKS.LST"));
  for (std::string line; std::getline(list, line);) {
    if (line.size() >= 9) args.push_back(line.substr(0, 9));
  }
  for (const char* text :
       {"", "-", "12345678", "1234567890", "123-45-678", "123-45-67890",
        "123-45-678                      9", "078-05-1120                    0",
        "\xef\xbc\x91" "23-45-6789", "ABC-DE-FGHI", "078 05 1120 and more", "0780511200"}) {
    args.push_back(text);
  }
  args.insert(args.end(), set.more.begin(), set.more.end());
  return args;
}
