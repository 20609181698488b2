#pragma once

// The small data set the end-to-end tests run the program on, changes to it,
// and the program's texts to compare against.

#include <string>
#include <vector>

// In the fixture: area 123's high group is 45, area 005 has nothing issued,
// area 728's is 03, every other area's 99. 078051120, 123004567 and
// 987654320 are pocketbook numbers. 050-134 is New York, 135-158 New Jersey.
// Area 123's groups: 01-09 in 1936-1950, to 44 in 1951-1952, to 45 in
// 1998-2003. So 123-45-6789 is valid, and 078-05-1120 is valid but listed.
extern const std::string kPocketbook;
extern const std::string kPlaces;
int fixture_high_group(int area);
std::string fixture_years();

// Writes the four files into dir.
void write_fixture(const std::string& dir = ".");

// A change to the fixture: a file's new content, or one of the k... below.
struct FileChange {
  const char* name;
  std::string content;
};
inline const std::string kMissing = "<missing>";
inline const std::string kDirectory = "<directory>";
inline const std::string kLoop = "<symlink to itself>";

void apply(const FileChange& change);

// What the program's system says of a data file that is a directory, and of
// a symbolic link to itself.
std::string directory_reason();
std::string loop_reason();

// A run on the fixture with some changes, and what it must give.
struct RunCase {
  const char* name;
  std::vector<std::string> args;
  std::vector<FileChange> changes;
  std::string out;
  std::string err;
  int status;
};

// Runs the case in a fresh scratch directory and compares all three results,
// the texts as the program's console writes them.
void expect_runs(const RunCase& c);

inline const std::string kNotValid = "\n*** THIS SOCIAL SECURITY NUMBER IS NOT VALID ***\n";
inline const std::string kAlert =
    "\nALERT:  This VEK is a \"pocketbook\" number, and is not valid.\n"
    "See README.TXT for details.\n";
inline const std::string kUsage = "Usage: VEK 123-45-6789\n";
inline const std::string kIn = "This Social Security Number was issued in ";
// The place line, with its empty line after it; the year line.
std::string place(const std::string& where);
std::string years(const std::string& span);
