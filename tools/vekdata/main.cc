// vekdata: builds vek's binary data files from SSA's "highest group issued"
// lists, prints them as text, and checks a directory of data files.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "check.h"
#include "derive.h"
#include "dump.h"
#include "ssa_list.h"

namespace {

int usage() {
  std::fputs(
      "usage: vekdata build LISTS_DIR OUT_DIR\n"
      "       vekdata dump FILE\n"
      "       vekdata check DIR\n",
      stderr);
  return 2;
}

int fail(const std::string& message) {
  std::fprintf(stderr, "vekdata: %s\n", message.c_str());
  return 1;
}

bool write_bytes(const std::string& path, const unsigned char* bytes, std::size_t size,
                 std::string* error) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  bool ok = std::fwrite(bytes, 1, size, f) == size;
  ok = std::fclose(f) == 0 && ok;
  if (!ok) *error = path + ": write failed";
  return ok;
}

// Every *.txt in dir, in name order so that messages come out the same way
// each time.
bool list_files(const std::string& dir, std::vector<std::string>* paths, std::string* error) {
  std::error_code ec;
  std::filesystem::directory_iterator it(dir, ec);
  if (ec) {
    *error = dir + ": " + ec.message();
    return false;
  }
  for (const auto& entry : it) {
    if (entry.path().extension() == ".txt") paths->push_back(entry.path().string());
  }
  std::sort(paths->begin(), paths->end());
  if (paths->empty()) {
    *error = dir + ": no lists (*.txt)";
    return false;
  }
  return true;
}

int build(const std::string& lists_dir, const std::string& out_dir) {
  std::string error;
  std::vector<std::string> paths;
  if (!list_files(lists_dir, &paths, &error)) return fail(error);
  std::vector<SsaList> lists(paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (!read_ssa_list(paths[i], &lists[i], &error)) return fail(error);
  }
  if (!order_lists(&lists, &error)) return fail(error);

  unsigned char high[kHighGroupFullFileSize];
  derive_high_group_file(lists.back(), high);
  std::vector<YearRecord> records = derive_year_records(lists);
  std::vector<unsigned char> years(records.size() * kYearRecordSize);
  for (std::size_t i = 0; i < records.size(); ++i) {
    encode_year_record(records[i], &years[i * kYearRecordSize]);
  }
  std::filesystem::path out(out_dir);
  if (!write_bytes((out / kHighGroupFileName).string(), high, sizeof high, &error) ||
      !write_bytes((out / kYearFileName).string(), years.data(), years.size(), &error)) {
    return fail(error);
  }
  // Said once, so that the loss is seen rather than silent.
  if (int left_out = areas_left_out(lists.back())) {
    std::printf("vekdata: %d areas above %d in the newest list (%d) left out: the files have no "
                "room for them\n", left_out, kHighestArea, lists.back().date);
  }
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc == 4 && std::strcmp(argv[1], "build") == 0) return build(argv[2], argv[3]);
  if (argc == 3 && std::strcmp(argv[1], "dump") == 0) {
    std::string error;
    if (!dump_data_file(argv[2], stdout, &error)) return fail(error);
    return std::fflush(stdout) == 0 ? 0 : fail("standard output: write failed");
  }
  if (argc == 3 && std::strcmp(argv[1], "check") == 0) {
    int problems = check_data_dir(argv[2], stdout);
    std::fflush(stdout);
    return problems == 0 ? 0 : 1;
  }
  return usage();
}
