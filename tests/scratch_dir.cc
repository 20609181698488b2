#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#if defined(_WIN32)
#include <process.h>
#endif

#include "number/group_rank.h"
#include "refdata/high_group.h"
#include "refdata/years.h"

namespace {

// A directory of our own under the system's temporary directory, made by
// trying random names until one is new: Windows has no mkdtemp.
std::filesystem::path make_scratch_dir() {
  static std::mt19937_64 next{std::random_device{}()};
  std::filesystem::path temp = std::filesystem::temp_directory_path();
  for (int tries = 0; tries < 100; ++tries) {
    std::filesystem::path dir = temp / ("vek-test-" + std::to_string(next()));
    std::error_code error;
    if (std::filesystem::create_directory(dir, error)) return dir;
  }
  // Nothing else would be safe to remove afterwards.
  std::fprintf(stderr, "cannot make a scratch directory in %s\n", temp.string().c_str());
  std::abort();
}

}  // namespace

ScratchDir::ScratchDir()
    : previous_(std::filesystem::current_path()), path_(make_scratch_dir()) {
  std::filesystem::current_path(path_);
}

ScratchDir::~ScratchDir() {
  std::filesystem::current_path(previous_);
  std::error_code ignored;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void write_file(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) ADD_FAILURE() << "cannot write " << name;
}

std::string read_file_here(const std::string& name) {
  std::FILE* file = std::fopen(name.c_str(), "rb");
  if (file == nullptr) return "<missing>";
  std::string bytes;
  char chunk[4096];
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) {
    bytes.append(chunk, got);
  }
  std::fclose(file);
  return bytes;
}

std::FILE* scratch_stream() {
#if defined(_WIN32)
  // msvcrt's tmpfile() takes a name from the clock and opens it without
  // asking that it be new, so two test processes running side by side can be
  // given the same file, and one of them none. A name with our process id in
  // it is ours alone; "D" removes the file when it is closed.
  static unsigned made = 0;
  std::filesystem::path name = std::filesystem::temp_directory_path() /
      ("vek-stream-" + std::to_string(_getpid()) + "-" + std::to_string(made++));
  std::FILE* stream = _wfopen(name.c_str(), L"w+bD");
#else
  std::FILE* stream = std::tmpfile();
#endif
  if (stream == nullptr) {
    std::fprintf(stderr, "cannot make a scratch stream: %s\n", std::strerror(errno));
    std::abort();
  }
  return stream;
}

std::string stream_contents(std::FILE* stream) {
  std::string bytes;
  std::fflush(stream);
  std::rewind(stream);
  char chunk[4096];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, stream)) > 0) bytes.append(chunk, got);
  std::fclose(stream);
  return bytes;
}

std::string high_group_file(std::size_t size, int (*entry)(int area), const char* header) {
  HighGroupTable table;
  for (int area = 0; area <= kHighestArea; ++area) {
    table.entry[area] = static_cast<std::uint8_t>(entry(area));
  }
  unsigned char encoded[kHighGroupFullFileSize];
  encode_high_group_file(header, table, encoded);
  std::string bytes(reinterpret_cast<const char*>(encoded), sizeof encoded);
  // Longer files go on with the entries of the areas after 728.
  for (std::size_t at = bytes.size(); at < size; ++at) {
    bytes.push_back(static_cast<char>(entry(static_cast<int>(at - kHighGroupHeaderSize))));
  }
  bytes.resize(size);
  return bytes;
}

std::string year_file(std::initializer_list<TestYear> records) {
  std::string bytes;
  for (const TestYear& r : records) {
    unsigned char encoded[kYearRecordSize];
    encode_year_record(YearRecord{static_cast<std::uint16_t>(r.area), static_cast<std::int8_t>(r.group),
                                  static_cast<std::int8_t>(r.first), static_cast<std::int8_t>(r.last)},
                       encoded);
    bytes.append(reinterpret_cast<const char*>(encoded), sizeof encoded);
  }
  return bytes;
}

IssueDates undated(std::initializer_list<std::uint32_t> list_dates) {
  IssueDates dates{};
  std::memset(dates.first, kNoList, sizeof dates.first);
  std::memset(dates.later, kNoList, sizeof dates.later);
  for (std::uint32_t date : list_dates) dates.list_date[dates.list_count++] = date;
  return dates;
}

void date_groups(IssueDates* dates, int area, int group, std::uint8_t first) {
  int last = group_rank(static_cast<std::int16_t>(group));
  int previous = -1;
  for (int rank = 0; rank <= last; ++rank) {
    for (int g = 1; g <= 99; ++g) {
      if (group_rank(static_cast<std::int16_t>(g)) != rank) continue;
      if (dates->first[area][g] == kNoList) dates->first[area][g] = first;
      if (previous > 0) dates->later[area][previous] = dates->first[area][g];
      previous = g;
    }
  }
}

std::string issue_dates_file(const IssueDates& dates) {
  std::string bytes(kIssueDatesFileSize, '\0');
  encode_issue_dates(dates, reinterpret_cast<unsigned char*>(bytes.data()));
  return bytes;
}
