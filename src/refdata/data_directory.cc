#include "refdata/data_directory.h"

#include <cstdio>
#include <cstring>

#include "platform/paths.h"
#include "refdata/data_file.h"
#include "refdata/high_group.h"

namespace {

// share/vek beside the program's or the library's directory, when that is
// where the data is.
char installed_dir[kDataPathSize];

// Whatever stands under the name counts, even a directory or a broken link:
// the run then reports what is wrong with it rather than look elsewhere.
bool holds_high_group_file(const char* dir, bool (*exists)(const char*)) {
  if (dir[0] == '\0') return exists(kHighGroupFileName);
  char path[kDataPathSize];
  return data_file_path(dir, kHighGroupFileName, path, sizeof path) && exists(path);
}

// bin/../share/vek beside dir, written without the "..", when it holds the file.
bool share_beside_holds(const char* dir, bool (*exists)(const char*)) {
  char parent[kDataPathSize];
  std::snprintf(parent, sizeof parent, "%s", dir);
  if (cut_last_name(parent) == nullptr) return false;
  char share[kDataPathSize];
  return data_file_path(parent, "share", share, sizeof share) &&
         data_file_path(share, "vek", installed_dir, sizeof installed_dir) &&
         holds_high_group_file(installed_dir, exists);
}

}  // namespace

bool choose_data_directory(const char* (*program_dir)(), const char* (*library_dir)(),
                           bool (*exists)(const char*)) {
  set_data_directory("");
  if (holds_high_group_file("", exists)) return true;
  const char* beside = program_dir();
  if (beside != nullptr) {
    if (holds_high_group_file(beside, exists)) {
      set_data_directory(beside);
      return true;
    }
    if (share_beside_holds(beside, exists)) {
      set_data_directory(installed_dir);
      return true;
    }
  }
  const char* library = library_dir != nullptr ? library_dir() : nullptr;
  if (library != nullptr && share_beside_holds(library, exists)) {
    set_data_directory(installed_dir);
    return true;
  }
  return false;
}
