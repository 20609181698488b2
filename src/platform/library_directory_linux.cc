#include "platform/library_directory.h"

#include <dlfcn.h>

#include <limits.h>
#include <stdlib.h>

#include <cstddef>
#include <cstdio>

#include "platform/paths.h"

namespace {

// Room for any path the system will hand us, and its NUL: realpath's PATH_MAX.
constexpr std::size_t kLibraryPathSize = PATH_MAX;
char library_path[kLibraryPathSize];

}  // namespace

const char* library_directory() {
  Dl_info info;
  if (dladdr(reinterpret_cast<void*>(&library_directory), &info) == 0 ||
      info.dli_fname == nullptr || info.dli_fname[0] != '/') {
    return nullptr;
  }
  // The file itself, not a link to it: ld.so may name it by a folder that
  // links to its own (/lib for /usr/lib), where no share/vek is beside it.
  if (realpath(info.dli_fname, library_path) == nullptr) {
    int length = std::snprintf(library_path, sizeof library_path, "%s", info.dli_fname);
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof library_path) return nullptr;
  }
  return cut_last_name(library_path);
}
