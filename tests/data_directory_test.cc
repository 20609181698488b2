// The directories the data lookup asks for a VEKHIGH.DAT in turn, on the
// platform the tests are built for.

#include "refdata/data_directory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "refdata/data_file.h"
#include "scratch_dir.h"

namespace {

// The lookup's questions, recorded; the one path that holds a file.
std::vector<std::string> asked;
std::string holding;
const char* program_dir = nullptr;

// Each path is recorded before the answer is given, so asked ends with the path that was found, or
// holds the full search when none was. The match is on the exact text: a doubled or different
// separator makes another path.
bool fake_exists(const char* path) {
  asked.emplace_back(path);
  return holding == path;
}
const char* fake_program_dir() { return program_dir; }
const char* library_dir = nullptr;
// Counts the calls, a null answer included, so a case can tell a library that was never asked from
// one that was asked and did not know.
int library_asked = 0;
const char* fake_library_dir() {
  ++library_asked;
  return library_dir;
}

// The path the chosen directory gives a data file, as a failed open names it.
std::string chosen_path_of(const char* name) {
  DataFile file;
  DataError error;
  // The chosen directory is seen only through the path in a failed open's error, so name must be a
  // file that is missing there. If it does open, the file is closed and "(opened)" returned, which
  // equals none of the expected paths.
  if (open_data_file(&file, name, FileMode::binary, &error)) {
    close_data_file(&file);
    return "(opened)";
  }
  return error.file;
}

// A null program_dir stands for a program that cannot tell where it is. asked is the exact
// sequence of paths expected, ending at holding when that is found.
struct LookupCase {
  const char* program_dir;
  std::string holding;
  std::vector<std::string> asked;
  std::string pocketbook_list;  // FAKEVEKS.LST as the chosen directory gives it
};

#if defined(_WIN32)
// A drive's root already ends in a backslash and has no parent, so it must give C:\VEKHIGH.DAT and
// then C:\share\vek\VEKHIGH.DAT, without a second backslash.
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
// The bare name comes first, then the program's directory, then share/vek beside it: /opt/vek/bin
// leads to /opt/vek/share/vek. The root has no parent, so "/" leads to /share/vek, with no doubled
// slash. When nothing is found, the bare name stays.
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
    choose_data_directory(fake_program_dir, nullptr, fake_exists);
    EXPECT_EQ(asked, c.asked) << label;
    EXPECT_EQ(chosen_path_of("FAKEVEKS.LST"), c.pocketbook_list) << label;
  }
  // The choice outlives choose_data_directory, since open_data_file is not told a directory;
  // setting it here keeps the last case's choice from later tests.
  set_data_directory("");
}

// libvek's search: share/vek beside the library's own directory comes last,
// and the library is asked only when nothing before it does.
struct LibraryCase {
  const char* program_dir;
  const char* library_dir;
  std::string holding;
  std::vector<std::string> asked;
  std::string pocketbook_list;
  // Calls expected to fake_library_dir: 1 also when it answers null, 0 when the current directory
  // or one of the program's places holds the file.
  int library_asked;
};

// Written as POSIX paths; on Windows "/usr/lib" stands for "C:\\usr\\lib".
const LibraryCase kLibraryCases[] = {
    {"/opt/vek/bin", "/usr/lib", "/usr/share/vek/VEKHIGH.DAT",
     {"VEKHIGH.DAT", "/opt/vek/bin/VEKHIGH.DAT", "/opt/vek/share/vek/VEKHIGH.DAT",
      "/usr/share/vek/VEKHIGH.DAT"},
     "/usr/share/vek/FAKEVEKS.LST", 1},
    {nullptr, "/usr/lib", "/usr/share/vek/VEKHIGH.DAT",
     {"VEKHIGH.DAT", "/usr/share/vek/VEKHIGH.DAT"}, "/usr/share/vek/FAKEVEKS.LST", 1},
    {"/opt/vek/bin", "/usr/lib", "/opt/vek/bin/VEKHIGH.DAT",
     {"VEKHIGH.DAT", "/opt/vek/bin/VEKHIGH.DAT"}, "/opt/vek/bin/FAKEVEKS.LST", 0},
    {"/opt/vek/bin", "/usr/lib", "VEKHIGH.DAT", {"VEKHIGH.DAT"}, "FAKEVEKS.LST", 0},
    // The library's own directory is no place for the data.
    {nullptr, "/usr/lib", "/usr/lib/VEKHIGH.DAT", {"VEKHIGH.DAT", "/usr/share/vek/VEKHIGH.DAT"},
     "FAKEVEKS.LST", 1},
    {nullptr, nullptr, "", {"VEKHIGH.DAT"}, "FAKEVEKS.LST", 1},
};

std::string native(const std::string& path) {
#if defined(_WIN32)
  if (path.empty() || path[0] != '/') return path;
  std::string windows = "C:" + path;
  for (char& c : windows) c = c == '/' ? '\\' : c;
  return windows;
#else
  return path;
#endif
}

TEST(ChooseDataDirectory, AsksBesideTheLibraryLastAndOnlyWhenNothingBeforeDoes) {
  ScratchDir dir;  // where FAKEVEKS.LST is surely missing
  for (const LibraryCase& c : kLibraryCases) {
    std::string label = c.program_dir != nullptr ? c.program_dir : "(unknown)";
    label += c.library_dir != nullptr ? std::string(", ") + c.library_dir : ", (unknown)";
    label += " holding " + c.holding;
    // native takes a std::string, which must not be built from null, so null goes through as an
    // empty string and is put back below. program and library must outlive the call to
    // choose_data_directory, as the fakes hand out pointers into them.
    std::string program = c.program_dir != nullptr ? native(c.program_dir) : "";
    std::string library = c.library_dir != nullptr ? native(c.library_dir) : "";
    std::vector<std::string> want;
    for (const std::string& path : c.asked) want.push_back(native(path));
    asked.clear();
    holding = native(c.holding);
    program_dir = c.program_dir != nullptr ? program.c_str() : nullptr;
    library_dir = c.library_dir != nullptr ? library.c_str() : nullptr;
    library_asked = 0;
    choose_data_directory(fake_program_dir, fake_library_dir, fake_exists);
    EXPECT_EQ(asked, want) << label;
    EXPECT_EQ(chosen_path_of("FAKEVEKS.LST"), native(c.pocketbook_list)) << label;
    EXPECT_EQ(library_asked, c.library_asked) << label;
  }
  set_data_directory("");
}

}  // namespace
