// Paths as the data lookup builds them, on the platform the tests are built
// for: the program's directory cut from its path, and the directories asked
// for a VEKHIGH.DAT in turn.

#include "refdata/data_directory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/paths.h"
#include "refdata/data_file.h"
#include "scratch_dir.h"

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
    char path[kDataPathSize];
    std::snprintf(path, sizeof path, "%s", c.path);
    const char* directory = cut_last_name(path);
    if (c.directory == nullptr) {
      EXPECT_EQ(directory, nullptr) << c.path;
    } else {
      EXPECT_STREQ(directory, c.directory) << c.path;
    }
  }
}

// The lookup's questions, recorded; the one path that holds a file.
std::vector<std::string> asked;
std::string holding;
const char* program_dir = nullptr;

bool fake_exists(const char* path) {
  asked.emplace_back(path);
  return holding == path;
}
const char* fake_program_dir() { return program_dir; }

// The path the chosen directory gives a data file, as a failed open names it.
std::string chosen_path_of(const char* name) {
  DataFile file;
  DataError error;
  if (open_data_file(&file, name, FileMode::binary, &error)) {
    close_data_file(&file);
    return "(opened)";
  }
  return error.file;
}

struct LookupCase {
  const char* program_dir;
  std::string holding;
  std::vector<std::string> asked;
  std::string pocketbook_list;  // FAKEVEKS.LST as the chosen directory gives it
};

#if defined(_WIN32)
const LookupCase kLookupCases[] = {
    {"C:\\vek\\bin", "VEKHIGH.DAT", {"VEKHIGH.DAT"}, "FAKEVEKS.LST"},
    {"C:\\vek\\bin", "C:\\vek\\bin\\VEKHIGH.DAT",
     {"VEKHIGH.DAT", "C:\\vek\\bin\\VEKHIGH.DAT"}, "C:\\vek\\bin\\FAKEVEKS.LST"},
    {"C:\\vek\\bin", "C:\\vek\\share\\vek\\VEKHIGH.DAT",
     {"VEKHIGH.DAT", "C:\\vek\\bin\\VEKHIGH.DAT", "C:\\vek\\share\\vek\\VEKHIGH.DAT"},
     "C:\\vek\\share\\vek\\FAKEVEKS.LST"},
    {"C:\\", "C:\\share\\vek\\VEKHIGH.DAT",
     {"VEKHIGH.DAT", "C:\\VEKHIGH.DAT", "C:\\share\\vek\\VEKHIGH.DAT"},
     "C:\\share\\vek\\FAKEVEKS.LST"},
    {"C:\\vek\\bin", "",
     {"VEKHIGH.DAT", "C:\\vek\\bin\\VEKHIGH.DAT", "C:\\vek\\share\\vek\\VEKHIGH.DAT"},
     "FAKEVEKS.LST"},
    {nullptr, "", {"VEKHIGH.DAT"}, "FAKEVEKS.LST"},
};
#else
const LookupCase kLookupCases[] = {
    {"/opt/vek/bin", "VEKHIGH.DAT", {"VEKHIGH.DAT"}, "FAKEVEKS.LST"},
    {"/opt/vek/bin", "/opt/vek/bin/VEKHIGH.DAT", {"VEKHIGH.DAT", "/opt/vek/bin/VEKHIGH.DAT"},
     "/opt/vek/bin/FAKEVEKS.LST"},
    {"/opt/vek/bin", "/opt/vek/share/vek/VEKHIGH.DAT",
     {"VEKHIGH.DAT", "/opt/vek/bin/VEKHIGH.DAT", "/opt/vek/share/vek/VEKHIGH.DAT"},
     "/opt/vek/share/vek/FAKEVEKS.LST"},
    {"/", "/share/vek/VEKHIGH.DAT", {"VEKHIGH.DAT", "/VEKHIGH.DAT", "/share/vek/VEKHIGH.DAT"},
     "/share/vek/FAKEVEKS.LST"},
    {"/opt/vek/bin", "",
     {"VEKHIGH.DAT", "/opt/vek/bin/VEKHIGH.DAT", "/opt/vek/share/vek/VEKHIGH.DAT"},
     "FAKEVEKS.LST"},
    {nullptr, "", {"VEKHIGH.DAT"}, "FAKEVEKS.LST"},
};
#endif

TEST(ChooseDataDirectory, AsksEachDirectoryInTurnAndKeepsTheFirstThatHoldsTheFile) {
  ScratchDir dir;  // where FAKEVEKS.LST is surely missing
  for (const LookupCase& c : kLookupCases) {
    std::string label = c.program_dir != nullptr ? c.program_dir : "(unknown)";
    label += " holding " + c.holding;
    asked.clear();
    holding = c.holding;
    program_dir = c.program_dir;
    choose_data_directory(fake_program_dir, fake_exists);
    EXPECT_EQ(asked, c.asked) << label;
    EXPECT_EQ(chosen_path_of("FAKEVEKS.LST"), c.pocketbook_list) << label;
  }
  set_data_directory("");
}

}  // namespace
