#include "refdata/data_directory.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "refdata/data_file.h"
#include "refdata/high_group.h"

namespace {

// Whatever stands under the name counts, even a directory or a broken link:
// the run then reports what is wrong with it rather than look elsewhere.
bool holds_high_group_file(const char* dir) {
  char path[kDataPathSize];
  if (!data_file_path(dir, kHighGroupFileName, path, sizeof path)) return false;
  std::error_code error;
  std::filesystem::file_type type = std::filesystem::symlink_status(path, error).type();
  return type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::none;
}

}  // namespace

void choose_data_directory(const char* program_dir) {
  set_data_directory("");
  if (program_dir == nullptr || holds_high_group_file("")) return;
  if (holds_high_group_file(program_dir) && set_data_directory(program_dir)) return;

  // bin/../share/vek, written without the "..". The root is its own parent.
  char parent[kDataPathSize];
  std::snprintf(parent, sizeof parent, "%s", program_dir);
  char* last = std::strrchr(parent, '/');
  if (last == nullptr) return;
  last[last == parent ? 1 : 0] = '\0';
  char installed[kDataPathSize];
  if (!data_file_path(parent, "share/vek", installed, sizeof installed)) return;
  if (holds_high_group_file(installed)) set_data_directory(installed);
}
