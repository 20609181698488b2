// Built files put in place: a build stopped after any step leaves the old
// files, the new ones, or temporaries that mark it unfinished; the next
// build completes it; and every file and the directory reach the disk
// before the files take their places.

#include "install_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "scratch_dir.h"

namespace {

const char* const kNames[] = {"A.DAT", "B.DAT", "C.DAT"};
const std::string kNew[] = {"new a", "new b", "new c"};

std::vector<BuiltFile> new_files() {
  std::vector<BuiltFile> files;
  for (int k = 0; k < 3; ++k) {
    files.push_back({kNames[k], reinterpret_cast<const unsigned char*>(kNew[k].data()),
                     kNew[k].size()});
  }
  return files;
}

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// What the syncs saw: each file's count, and at each directory sync which
// temporaries and which final files held the new bytes.
std::vector<std::string> synced;
bool record_file(std::FILE* file) {
  synced.push_back("file");
  return std::fflush(file) == 0;
}
bool record_directory(const char* dir) {
  std::string seen = "dir";
  for (int k = 0; k < 3; ++k) {
    std::string path = std::string(dir) + "/" + kNames[k];
    seen += std::filesystem::exists(path + kTemporarySuffix) ? " temporary" : "";
    seen += contents(path) == kNew[k] ? " new" : "";
  }
  synced.push_back(seen);
  return true;
}
const DiskSync kRecorded{record_file, record_directory};

TEST(InstallBuiltFiles, AStopAtAnyStepLeavesOldNewOrUnfinished) {
  std::vector<BuiltFile> files = new_files();
  // Three writes, a sync, three renames, a sync.
  for (int steps = 0; steps <= 8; ++steps) {
    ScratchDir dir;
    for (int k = 0; k < 3; ++k) write_file(kNames[k], "old");
    std::string error;
    bool done = install_built_files(".", files.data(), files.size(), kRecorded, &error, steps);
    EXPECT_EQ(done, steps == 8) << steps << " " << error;
    int old = 0, fresh = 0;
    for (int k = 0; k < 3; ++k) {
      std::string now = contents(kNames[k]);
      old += now == "old";
      fresh += now == kNew[k];
    }
    std::string left = unfinished_build(".", kNames, 3);
    EXPECT_TRUE(old == 3 || fresh == 3 || !left.empty()) << steps;
    EXPECT_EQ(left.empty(), steps == 0 || steps >= 7) << steps << ": " << left;
    // The next build finishes whatever this one left.
    ASSERT_TRUE(install_built_files(".", files.data(), files.size(), kRecorded, &error)) << error;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(contents(kNames[k]), kNew[k]) << steps;
    EXPECT_EQ(unfinished_build(".", kNames, 3), "") << steps;
  }
}

TEST(InstallBuiltFiles, FilesAndTheDirectoryReachTheDiskBeforeAndAfterTheRenames) {
  ScratchDir dir;
  std::vector<BuiltFile> files = new_files();
  synced.clear();
  std::string error;
  ASSERT_TRUE(install_built_files(".", files.data(), files.size(), kRecorded, &error)) << error;
  EXPECT_EQ(synced, (std::vector<std::string>{"file", "file", "file",
                                              "dir temporary temporary temporary", "dir new new new"}));
}

TEST(InstallBuiltFiles, AFailedWriteLeavesTheOldFilesAndNoTemporary) {
  ScratchDir dir;
  std::vector<BuiltFile> files = new_files();
  for (int k = 0; k < 3; ++k) write_file(kNames[k], "old");
  std::filesystem::create_directory(std::string("C.DAT") + kTemporarySuffix);
  std::string error;
  EXPECT_FALSE(install_built_files(".", files.data(), files.size(), kRecorded, &error));
  EXPECT_NE(error.find("C.DAT.new: "), std::string::npos) << error;
  for (int k = 0; k < 3; ++k) EXPECT_EQ(contents(kNames[k]), "old");
  EXPECT_FALSE(std::filesystem::exists(std::string("A.DAT") + kTemporarySuffix));
}

}  // namespace

namespace {

TEST(InstallBuiltFiles, ARenameThatFailsAfterAnotherLeavesTheBuildUnfinished) {
  ScratchDir dir;
  std::vector<BuiltFile> files = new_files();
  write_file("A.DAT", "old");
  std::filesystem::create_directories("B.DAT/in the way");
  std::string error;
  EXPECT_FALSE(install_built_files(".", files.data(), files.size(), kRecorded, &error));
  EXPECT_NE(error.find("B.DAT: "), std::string::npos) << error;
  EXPECT_EQ(contents("A.DAT"), kNew[0]);
  std::string left = unfinished_build(".", kNames, 3);
  EXPECT_NE(left.find("B.DAT.new"), std::string::npos) << left;
  EXPECT_NE(left.find("C.DAT.new"), std::string::npos) << left;
}

}  // namespace
