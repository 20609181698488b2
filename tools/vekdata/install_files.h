#pragma once

// Putting built data files in place so that a build cut short at any step
// leaves the old files, the new ones, or temporary files that `check`
// reports as an unfinished build and the next build replaces.

#include <cstddef>
#include <cstdio>
#include <string>

// A file built, by its final name in the directory.
struct BuiltFile {
  const char* name;
  const unsigned char* bytes;
  std::size_t size;
};

// A file being built is written beside its place, under this suffix, and
// renamed into place only when every file is whole.
inline constexpr const char* kTemporarySuffix = ".new";

// A build holds the lock of this file in its directory while it puts its
// files in place, so that two builds never mix theirs. It stays there.
inline constexpr const char* kBuildLockName = ".vekdata.lock";

// How the steps reach the disk: the platform's, or a test's record of them.
struct DiskSync {
  bool (*file)(std::FILE* file);   // a file's bytes
  bool (*directory)(const char* dir);  // the names in a directory
};

// Writes each file under its temporary name, made new (one left there is
// removed first, a link by its name only), and syncs it, syncs the
// directory, renames each into place, and syncs the directory again. A
// failure removes the temporaries not yet renamed and fills *error with
// the final file and the reason. steps, when not negative, stops after that
// many steps with nothing undone, as a killed build would.
bool install_built_files(const std::string& dir, const BuiltFile* files, std::size_t count,
                         const DiskSync& sync, std::string* error, int steps = -1);

// The temporaries a build left in dir: its names, or "" when there are none.
std::string unfinished_build(const std::string& dir, const char* const* names, std::size_t count);
