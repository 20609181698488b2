// close_output, the whole end of an -o file at once as vekfind ends it, on
// a disk that fails: FILE is replaced only when all of it is on the disk,
// and no new file is left beside it either way.

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>

#include "fake_disk.h"
#include "records/output_file.h"
#include "scratch_dir.h"

namespace {

void say_test(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::fputs("test: ", stderr);
  std::vfprintf(stderr, format, args);
  std::fputs("\n", stderr);
  va_end(args);
}

// Every file in the scratch directory: no new file is left beside FILE.
long files_here() {
  namespace fs = std::filesystem;
  return static_cast<long>(std::distance(fs::directory_iterator("."), fs::directory_iterator{}));
}

struct CloseCase {
  const char* name;
  DiskFault fault;
  bool keep;         // the run succeeded
  bool closed;       // close_output's answer
  const char* file;  // what FILE holds at the end
  const char* said;  // on standard error
};

TEST(OutputFile, CloseKeepsOnlyWhatIsOnTheDisk) {
  const CloseCase cases[] = {
      {"kept", DiskFault::none, true, true, "new rows\n", ""},
      {"not kept: FILE as it was", DiskFault::none, false, false, "old rows\n", ""},
      {"not kept, on a failing disk: nothing said", DiskFault::file_sync, false, false,
       "old rows\n", ""},
      {"the file's sync fails", DiskFault::file_sync, true, false, "old rows\n",
       "test: out: Input/output error\n"},
      {"its close fails", DiskFault::close, true, false, "old rows\n",
       "test: out: Bad file descriptor\n"},
      {"the folder's sync fails", DiskFault::folder_sync, true, false, "new rows\n",
       "test: out: Input/output error\n"},
  };
  for (const CloseCase& c : cases) {
    ScratchDir dir;
    write_file("out", "old rows\n");
    disk_fault = c.fault;
    Output out;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(open_output(&out, "out", "test", say_test)) << c.name;
    std::fputs("new rows\n", out.stream);
    bool closed = close_output(&out, c.keep);
    std::string said = testing::internal::GetCapturedStderr();
    disk_fault = DiskFault::none;
    EXPECT_EQ(closed, c.closed) << c.name;
    EXPECT_EQ(read_file_here("out"), c.file) << c.name;
    EXPECT_EQ(said, c.said) << c.name;
    EXPECT_EQ(files_here(), 1) << c.name << ": the new file left behind";
  }
}

TEST(OutputFile, DashIsStandardOutput) {
  ScratchDir dir;
  Output out;
  ASSERT_TRUE(open_output(&out, "-", "test", say_test));
  EXPECT_EQ(out.stream, stdout);
  EXPECT_EQ(std::string(out.name), "standard output");
  EXPECT_TRUE(close_output(&out, true));
  EXPECT_EQ(files_here(), 0);
}

}  // namespace
