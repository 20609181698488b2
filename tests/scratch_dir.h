#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "refdata/issue_dates.h"

// A fresh temporary directory that is the current directory while the object
// lives; removed with everything in it afterwards.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

// What the system says of a directory opened as a file.
#if defined(_WIN32)
inline constexpr const char* kDirectoryReason = "Permission denied";
#else
inline constexpr const char* kDirectoryReason = "Is a directory";
#endif

// Writes bytes to name in the current directory, replacing what was there.
void write_file(const std::string& name, const std::string& bytes);

// The bytes of name, or "<missing>" when it cannot be read.
std::string read_file_here(const std::string& name);

// A new empty file open for writing and reading back, removed when closed.
// Ends the test run if none can be made.
std::FILE* scratch_stream();

// Everything written to a scratch stream; closes it.
std::string stream_contents(std::FILE* stream);

// A high-group file: the header, then `size - 8` entries taken from entry(area).
std::string high_group_file(std::size_t size, int (*entry)(int area),
                            const char* header = "HEADER!!");
inline int all_issued(int) { return 99; }

// Year records, encoded.
struct TestYear {
  int area, group, first, last;
};
std::string year_file(std::initializer_list<TestYear> records);

// A dating file of the given lists, every group undated.
IssueDates undated(std::initializer_list<std::uint32_t> list_dates);
// Dates the area's groups up to group, in the issuing order, as first shown
// on list first; each later group was then shown on that list too.
void date_groups(IssueDates* dates, int area, int group, std::uint8_t first);
std::string issue_dates_file(const IssueDates& dates);
