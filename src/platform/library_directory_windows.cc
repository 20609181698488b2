#include "platform/library_directory.h"

#include <cstddef>

#include "platform/module_directory_windows.h"

namespace {

// Room for any path the system will hand us, and its NUL.
constexpr std::size_t kLibraryPathSize = 4096;
char library_path[kLibraryPathSize];

}  // namespace

const char* library_directory() {
  HMODULE module = nullptr;
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                              GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCSTR>(&library_directory), &module)) {
    return nullptr;
  }
  return module_directory(module, library_path, sizeof library_path);
}
