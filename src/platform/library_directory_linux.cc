#include "platform/library_directory.h"

#include <dlfcn.h>

#include <cstddef>
#include <cstdio>

#include "platform/paths.h"

namespace {

// Room for any path the system will hand us, and its NUL.
constexpr std::size_t kLibraryPathSize = 4096;
char library_path[kLibraryPathSize];

}  // namespace

const char* library_directory() {
  Dl_info info;
  if (dladdr(reinterpret_cast<void*>(&library_directory), &info) == 0 ||
      info.dli_fname == nullptr || info.dli_fname[0] != '/') {
    return nullptr;
  }
  int length = std::snprintf(library_path, sizeof library_path, "%s", info.dli_fname);
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof library_path) return nullptr;
  return cut_last_name(library_path);
}
