// Cutting a path's last name, with the separators of the platform the tests
// are built for: how the program's directory and its parent are found.

#include "platform/paths.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

struct CutCase {
  const char* path;
  const char* directory;  // nullptr: none can be told
};

#if defined(_WIN32)
const CutCase kCutCases[] = {
    {"C:\\vek\\bin\\vek.exe", "C:\\vek\\bin"},
    {"C:\\vek.exe", "C:\\"},
    {"C:\\", "C:\\"},
    {"C:/vek/vek.exe", "C:/vek"},
    {"\\\\server\\share\\vek.exe", "\\\\server\\share"},
    {"\\vek.exe", "\\"},
    {"C:vek.exe", nullptr},
    {"vek.exe", nullptr},
};
#else
const CutCase kCutCases[] = {
    {"/usr/bin/vek", "/usr/bin"},
    {"/vek", "/"},
    {"/", "/"},
    {"bin/vek", "bin"},
    {"vek", nullptr},
    {"C:\\vek\\vek", nullptr},  // a backslash is part of a name here
};
#endif

TEST(CutLastName, LeavesTheDirectoryAndKeepsARoot) {
  for (const CutCase& c : kCutCases) {
    char path[64];
    std::snprintf(path, sizeof path, "%s", c.path);
    const char* directory = cut_last_name(path);
    if (c.directory == nullptr) {
      EXPECT_EQ(directory, nullptr) << c.path;
    } else {
      EXPECT_STREQ(directory, c.directory) << c.path;
    }
  }
}

}  // namespace
