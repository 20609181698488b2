#include "library_directory.h"

#include <cstddef>
#include <cstdio>

#include "platform/paths.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#elif defined(__unix__) || defined(__APPLE__)
#include <dlfcn.h>
#endif

namespace {

// Room for any path the system will hand us, and its NUL.
constexpr std::size_t kLibraryPathSize = 4096;
char library_path[kLibraryPathSize];

}  // namespace

#if defined(_WIN32)

const char* library_directory() {
  HMODULE module = nullptr;
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                              GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCSTR>(&library_directory), &module)) {
    return nullptr;
  }
  static wchar_t wide_path[kLibraryPathSize];
  DWORD length = GetModuleFileNameW(module, wide_path, kLibraryPathSize);
  // A path that fills the buffer has been cut short.
  if (length == 0 || length >= kLibraryPathSize) return nullptr;
  // The data files are opened by narrow names, in the ANSI code page; a
  // directory it cannot spell would name some other place.
  BOOL lost = FALSE;
  bool utf8 = GetACP() == CP_UTF8;
  int bytes = WideCharToMultiByte(CP_ACP, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, wide_path, -1,
                                  library_path, sizeof library_path, nullptr,
                                  utf8 ? nullptr : &lost);
  if (bytes == 0 || lost) return nullptr;
  return cut_last_name(library_path);
}

#elif defined(__unix__) || defined(__APPLE__)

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

#else

const char* library_directory() { return nullptr; }

#endif
