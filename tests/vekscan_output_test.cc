// -o's file put in place on a disk that fails: at the file's sync, at its
// close, at the folder's sync after the rename. Each is told, and the run
// is not a success.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "fake_disk.h"
#include "scratch_dir.h"
#include "vekscan/output.h"

namespace {

std::string file_here(const char* name) {
  std::FILE* file = std::fopen(name, "rb");
  if (file == nullptr) return "<missing>";
  std::string bytes;
  char chunk[256];
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.append(chunk, got);
  std::fclose(file);
  return bytes;
}

int files_here() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(".")) ++count;
  return count;
}

struct FaultCase {
  const char* name;
  DiskFault fault;
  bool synced;        // sync_output's answer
  bool replaced;      // finish_output's
  const char* file;   // what FILE holds at the end
  const char* said;   // on standard error
};

TEST(VekscanOutputFile, ADiskThatFails) {
  const FaultCase cases[] = {
      {"no fault", DiskFault::none, true, true, "new rows\n", ""},
      {"the file's sync fails", DiskFault::file_sync, false, false, "old rows\n",
       "vekscan: out: Input/output error\n"},
      {"its close fails", DiskFault::close, false, false, "old rows\n",
       "vekscan: out: Bad file descriptor\n"},
      // Renamed, but not known to be on the disk.
      {"the folder's sync fails", DiskFault::folder_sync, true, false, "new rows\n",
       "vekscan: out: Input/output error\n"},
  };
  for (const FaultCase& c : cases) {
    ScratchDir dir;
    write_file("out", "old rows\n");
    disk_fault = c.fault;
    Output out;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(open_output(&out, "out")) << c.name;
    std::fputs("new rows\n", out.stream);
    bool synced = sync_output(&out);
    bool replaced = finish_output(&out, synced);
    std::string said = testing::internal::GetCapturedStderr();
    disk_fault = DiskFault::none;
    EXPECT_EQ(synced, c.synced) << c.name;
    EXPECT_EQ(replaced, c.replaced) << c.name;
    EXPECT_EQ(file_here("out"), c.file) << c.name;
    EXPECT_EQ(said, c.said) << c.name;
    EXPECT_EQ(files_here(), 1) << c.name << ": the new file left behind";
  }
}

}  // namespace
