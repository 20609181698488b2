#pragma once

// The small data set the end-to-end tests run the program on, changes to it,
// and the program's texts to compare against.

#include <string>
#include <vector>

#include "fixture_data.h"

// A change to the fixture: a file's new content, or one of the k... below.
struct FileChange {
  const char* name;
  std::string content;
};
inline const std::string kMissing = "<missing>";
inline const std::string kDirectory = "<directory>";
inline const std::string kLoop = "<symlink to itself>";
// Files that are not regular files: a FIFO no one writes to, a device that
// never ends, a socket.
inline const std::string kFifo = "<fifo>";
inline const std::string kEndlessDevice = "<symlink to /dev/zero>";
inline const std::string kSocket = "<socket>";
inline const std::string kNotRegular = "not a regular file";

void apply(const FileChange& change);

// What the program's system says of a data file that is a directory, of a
// symbolic link to itself, and of a socket, which it cannot open.
std::string directory_reason();
std::string loop_reason();
std::string socket_reason();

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
// the texts as the program's console writes them. A case with a file that
// is not a regular file is given a few seconds, then fails.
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
