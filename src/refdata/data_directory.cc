#include "refdata/data_directory.h"

#include <cstdio>
#include <cstring>

#include "platform/paths.h"
#include "refdata/data_file.h"
#include "refdata/high_group.h"

namespace {

// share/vek beside the program's directory, when that is where the data is.
char installed_dir[kDataPathSize];

// Whatever stands under the name counts, even a directory or a broken link:
// the run then reports what is wrong with it rather than look elsewhere.
bool holds_high_group_file(const char* dir, bool (*exists)(const char*)) {
  if (dir[0] == '\0') return exists(kHighGroupFileName);
  char path[kDataPathSize];
  return data_file_path(dir, kHighGroupFileName, path, sizeof path) && exists(path);
}

}  // namespace

bool choose_data_directory(const char* (*program_dir)(), bool (*exists)(const char*)) {
  set_data_directory("");
  if (holds_high_group_file("", exists)) return true;
  const char* beside = program_dir();
  if (beside == nullptr) return false;
  if (holds_high_group_file(beside, exists)) {
    set_data_directory(beside);
    return true;
  }

  // bin/../share/vek, written without the "..".
  char parent[kDataPathSize];
  std::snprintf(parent, sizeof parent, "%s", beside);
  if (cut_last_name(parent) == nullptr) return false;
  char share[kDataPathSize];
  if (!data_file_path(parent, "share", share, sizeof share) ||
      !data_file_path(share, "vek", installed_dir, sizeof installed_dir)) {
    return false;
  }
  if (!holds_high_group_file(installed_dir, exists)) return false;
  set_data_directory(installed_dir);
  return true;
}
