// vekdata: builds vek's binary data files from SSA's "highest group issued"
// lists, prints them as text, and checks a directory of data files.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "check.h"
#include "derive.h"
#include "dump.h"
#include "install_files.h"
#include "platform/directory_lock.h"
#include "platform/flush_to_disk.h"
#include "platform/standard_descriptors.h"
#include "ssa_list.h"

namespace {

constexpr const char* kUsage =
    "usage: vekdata build LISTS_DIR OUT_DIR\n"
    "       vekdata dump FILE\n"
    "       vekdata check DIR\n";

// Returns 1 so that a caller can report a message and end with the failing status in one
// statement.
int fail(const std::string& message) {
  std::fprintf(stderr, "vekdata: %s\n", message.c_str());
  return 1;
}

// The end of a run that wrote to standard output: status, unless the
// output was lost.
int finish_output(int status) {
  // Output is buffered, so a full disk may show only at the flush. ferror also catches a write
  // that failed earlier, which a later flush that succeeds would hide.
  bool lost = std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
  return lost ? fail("standard output: write failed") : status;
}

// Every *.txt in dir, in name order so that messages come out the same way
// each time.
bool list_files(const std::string& dir, std::vector<std::string>* paths, std::string* error) {
  std::error_code ec;
  // With an error code passed in, a directory that can't be opened gives a message here instead of
  // an exception.
  std::filesystem::directory_iterator it(dir, ec);
  if (ec) {
    *error = dir + ": " + ec.message();
    return false;
  }
  for (const auto& entry : it) {
    if (entry.path().extension() == ".txt") paths->push_back(entry.path().string());
  }
  std::sort(paths->begin(), paths->end());
  // An empty directory is refused here because build takes lists.back(), which needs at least one
  // list.
  if (paths->empty()) {
    *error = dir + ": no lists (*.txt)";
    return false;
  }
  return true;
}

// Reads and derives everything in memory before it takes the lock, so a bad list ends the run with
// out_dir untouched and the lock is held only while files are put in place.
int build(const std::string& lists_dir, const std::string& out_dir) {
  std::string error;
  std::vector<std::string> paths;
  if (!list_files(lists_dir, &paths, &error)) return fail(error);
  std::vector<SsaList> lists(paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (!read_ssa_list(paths[i], &lists[i], &error)) return fail(error);
  }
  // The order matters below: lists.back() is taken as the newest list.
  if (!order_lists(&lists, &error)) return fail(error);

  if (lists.size() > static_cast<std::size_t>(kMostLists)) {
    return fail(lists_dir + ": more than " + std::to_string(kMostLists) + " lists");
  }

  unsigned char high[kHighGroupFullFileSize];
  derive_high_group_file(lists.back(), high);
  std::vector<YearRecord> records = derive_year_records(lists);
  // Records lie back to back with no header: record i starts at byte i * kYearRecordSize.
  std::vector<unsigned char> years(records.size() * kYearRecordSize);
  for (std::size_t i = 0; i < records.size(); ++i) {
    encode_year_record(records[i], &years[i * kYearRecordSize]);
  }
  auto dates = std::make_unique<IssueDates>();
  derive_issue_dates(lists, dates.get());
  std::vector<unsigned char> dating(kIssueDatesFileSize);
  encode_issue_dates(*dates, dating.data());

  // These entries only point at high, years and dating, so those buffers must stay alive and
  // unresized until install_built_files returns.
  const BuiltFile built[] = {{kHighGroupFileName, high, sizeof high},
                             {kYearFileName, years.data(), years.size()},
                             {kIssueDatesFileName, dating.data(), dating.size()}};
  // One build at a time puts its files in out_dir: a second one waits.
  std::string lock_path = (std::filesystem::path(out_dir) / kBuildLockName).string();
  FileLock lock;
  // The first try doesn't wait, so that the message below can be printed before the second call
  // blocks.
  Locking locking = lock_file(lock_path.c_str(), false, &lock);
  if (locking == Locking::busy) {
    std::fprintf(stderr, "vekdata: %s: waiting for another build to finish\n", out_dir.c_str());
    locking = lock_file(lock_path.c_str(), true, &lock);
  }
  if (locking != Locking::held) return fail(lock_path + ": " + std::strerror(errno));
  const DiskSync sync{flush_to_disk, flush_directory};
  bool installed = install_built_files(out_dir, built, std::size(built), sync, &error);
  // Released before the result is looked at, so that success and failure both let a waiting build
  // go on.
  unlock_file(&lock);
  if (!installed) return fail(error);
  // Said once, so that the loss is seen rather than silent.
  if (int left_out = areas_left_out(lists.back())) {
    std::printf("vekdata: %d areas above %d in the newest list (%d) left out of %s and %s: they "
                "have no room for them; %s dates them\n", left_out, kHighestArea,
                lists.back().date, kHighGroupFileName, kYearFileName, kIssueDatesFileName);
  }
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  open_standard_descriptors();
  if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
    std::fputs(kUsage, stdout);
    return finish_output(0);
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("vekdata %s\n", VEK_VERSION);
    return finish_output(0);
  }
  // A failed build keeps its status 1 through finish_output; a build that succeeded still ends
  // with 1 if its notice could not be written.
  if (argc == 4 && std::strcmp(argv[1], "build") == 0) return finish_output(build(argv[2], argv[3]));
  if (argc == 3 && std::strcmp(argv[1], "dump") == 0) {
    std::string error;
    if (!dump_data_file(argv[2], stdout, &error)) return fail(error);
    return finish_output(0);
  }
  if (argc == 3 && std::strcmp(argv[1], "check") == 0) {
    // The count is reduced to 0 or 1 because an exit status may keep only its low eight bits: 256
    // problems would read as success.
    int problems = check_data_dir(argv[2], stdout);
    return finish_output(problems == 0 ? 0 : 1);
  }
  // Wrong arguments end with 2, which sets them apart from the 1 of a run that failed.
  std::fputs(kUsage, stderr);
  return 2;
}
