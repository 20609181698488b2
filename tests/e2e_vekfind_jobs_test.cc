// vekfind -j on large regular files: the rows of parts searched at once are
// byte for byte those of one thread, whatever falls at a part's start.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "run_program.h"
#include "scratch_dir.h"

namespace {

const std::string kData = VEK_SOURCE_DIR "/data";

// Over three parts of vekfind's least (4 MiB): -j 2 makes two, -j 3 and
// -j 8 three, their nominal starts at these shares of the size.
constexpr std::size_t kSize = 13107200;
const std::size_t kStarts[] = {kSize / 3, kSize / 2, kSize * 2 / 3};

std::string number(std::size_t k) {
  char text[16];
  std::snprintf(text, sizeof text, "%03zu-%02zu-%04zu", 1 + k % 665, 1 + k % 99, 1 + k % 9999);
  return text;
}

// Lines of end (LF or CR LF) up to kSize, a number in one of every.
std::string filler(const char* end, std::size_t every) {
  std::string text;
  text.reserve(kSize + 64);
  for (std::size_t k = 0; text.size() < kSize; ++k) {
    text += (k + 1) % every == 0 ? "user ssn " + number(k) + " seen" : "2026-12-26 INFO request id=" + std::to_string(k);
    text += end;
  }
  text.resize(kSize);
  return text;
}

// At each nominal start, the words in the line before and the number at
// the start of the next: the line end first met at or after the start.
std::string words_before_starts(std::string text, const std::string& words, const std::string& end) {
  for (std::size_t at : kStarts) {
    std::string plant = " " + words + end + "001010002 taxpayer\n";
    std::size_t from = at - words.size() - end.size();
    text.replace(from, plant.size(), plant);
  }
  return text;
}

std::string long_line() {
  std::string text = filler("\n", 50);
  std::string line;
  for (std::size_t k = 0; line.size() < kSize / 2; ++k) line += "tin " + number(k) + " and 555-1234 ";
  text.replace(kSize / 4, line.size(), line);
  return text;
}

std::string csv() {
  std::string text = "name,ssn,phone\n";
  for (std::size_t k = 0; text.size() < kSize; ++k) {
    std::string n = number(k);
    n.erase(6, 1);
    n.erase(3, 1);
    text += "someone " + std::to_string(k) + "," + n + ",555" + n.substr(0, 7) + "\n";
  }
  text.resize(kSize);
  return text + "\n";
}

struct JobsCase {
  const char* name;
  std::string text;
  std::vector<std::string> args;
};

std::vector<std::string> vekfind_command(std::vector<std::string> args) {
  args.insert(args.begin(), {"-d", kData});
  return program_command(VEKFIND_PROGRAM, args);
}

TEST(VekfindJobs, RowsOfPartsAreOneThreads) {
  std::vector<JobsCase> cases;
  cases.push_back({"words in the part before", words_before_starts(filler("\n", 997), "social security", "\n"), {}});
  cases.push_back({"words before, csv", words_before_starts(filler("\n", 997), "SSN:", "\n"), {"-f", "csv"}});
  cases.push_back({"words before, jsonl", words_before_starts(filler("\n", 997), "ssn", "\n"), {"-f", "jsonl"}});
  cases.push_back({"CR LF", words_before_starts(filler("\r\n", 301), "SSN", "\r\n"), {"--only", "all,score=any"}});
  cases.push_back({"a line longer than a part", long_line(), {"--only", "all,score=any"}});
  cases.push_back({"CSV with a header", csv(), {"-f", "csv"}});
  cases.push_back({"a last line with no end", filler("\n", 499) + "ssn 219-09-9999", {}});
  cases.push_back({"many finds", filler("\n", 3), {"--only", "all,score=any", "-f", "jsonl"}});
  cases.push_back({"none", filler("\n", 1u << 30), {}});
  for (const JobsCase& c : cases) {
    ScratchDir dir;
    write_file("big", c.text);
    std::string one_out;
    std::string one_err;
    int one_status = -1;
    for (const char* jobs : {"1", "2", "3", "8"}) {
      std::vector<std::string> args = c.args;
      args.insert(args.end(), {"-s", "-j", jobs, "big"});
      RunResult got = run_command(vekfind_command(args));
      if (jobs[0] == '1') {
        one_out = got.out;
        one_err = got.err;
        one_status = got.status;
        EXPECT_EQ(got.status, std::string(c.name) == "none" ? 1 : 0) << c.name;
        continue;
      }
      EXPECT_EQ(got.status, one_status) << c.name << ", -j " << jobs;
      EXPECT_TRUE(got.out == one_out) << c.name << ", -j " << jobs << ": rows differ";
      EXPECT_EQ(got.err, one_err) << c.name << ", -j " << jobs;
    }
    std::remove("big");
  }
}

}  // namespace
