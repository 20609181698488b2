#include "e2e_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "run_program.h"
#include "scratch_dir.h"

void apply(const FileChange& change) {
  std::filesystem::remove(change.name);
  if (change.content == kMissing) return;
  if (change.content == kDirectory) {
    std::filesystem::create_directory(change.name);
    return;
  }
  if (change.content == kLoop) {
    std::filesystem::create_symlink(change.name, change.name);
    return;
  }
  write_file(change.name, change.content);
}

// Windows opens no directory as a file; Wine calls a link that loops an
// invalid name.
std::string directory_reason() {
  return testing_windows_program() ? "Permission denied" : "Is a directory";
}

std::string loop_reason() {
  return testing_windows_program() ? "Invalid argument" : "Too many levels of symbolic links";
}

std::string place(const std::string& where) { return "\n" + kIn + where + "\n\n"; }
std::string years(const std::string& span) { return kIn + span + "\n"; }

void expect_runs(const RunCase& c) {
  ScratchDir dir;
  write_fixture();
  for (const FileChange& change : c.changes) apply(change);
  RunResult got = run_vek(c.args);
  EXPECT_EQ(got.out, console_text(c.out)) << c.name;
  EXPECT_EQ(got.err, console_text(c.err)) << c.name;
  EXPECT_EQ(got.status, c.status) << c.name;
}
