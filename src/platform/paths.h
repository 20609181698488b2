#pragma once

// What the program asks of the file system beyond opening its data files.

#include <cstring>

// What stands between directories in a path: Windows writes a backslash and
// takes a slash too.
#if defined(_WIN32)
inline constexpr char kPathSeparator = '\\';
inline constexpr const char* kPathSeparators = "\\/";
#else
inline constexpr char kPathSeparator = '/';
inline constexpr const char* kPathSeparators = "/";
#endif

// Cuts the last name off path in place and returns path; nullptr when there
// is no separator. A separator that stands for a root ("/", "C:\") stays, or
// the directory would change meaning. A root is its own parent.
inline char* cut_last_name(char* path) {
  char* last = nullptr;
  for (char* c = path; *c != '\0'; ++c) {
    if (std::strchr(kPathSeparators, *c) != nullptr) last = c;
  }
  if (last == nullptr) return nullptr;
  bool root = last == path || (last == path + 2 && path[1] == ':');
  last[root ? 1 : 0] = '\0';
  return path;
}

// The directory that holds the running program, as the operating system
// knows it (never from the argument list or the environment), without a
// trailing separator unless it is a root; nullptr when it cannot be told.
const char* program_directory();

// True when anything stands under path: a file, a directory, even a broken
// symbolic link.
bool name_exists(const char* path);
