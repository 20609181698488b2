#include "platform/paths.h"

#include <cstddef>

#include "platform/module_directory_windows.h"

namespace {

// Room for any path the system will hand us, and its NUL.
constexpr std::size_t kProgramPathSize = 4096;
char program_path[kProgramPathSize];

}  // namespace

const char* module_directory(HMODULE module, char* path, std::size_t size) {
  constexpr std::size_t kWideSize = 4096;
  static wchar_t wide_path[kWideSize];
  DWORD length = GetModuleFileNameW(module, wide_path, kWideSize);
  // A path that fills the buffer has been cut short.
  if (length == 0 || length >= kWideSize) return nullptr;
  // The data files are opened by narrow names, in the ANSI code page. A
  // directory that code page cannot spell would name some other place.
  BOOL lost = FALSE;
  bool utf8 = GetACP() == CP_UTF8;  // which takes no lost-character check
  int bytes = WideCharToMultiByte(CP_ACP, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, wide_path, -1, path,
                                  static_cast<int>(size), nullptr, utf8 ? nullptr : &lost);
  if (bytes == 0 || lost) return nullptr;
  return cut_last_name(path);
}

const char* program_directory() {
  return module_directory(nullptr, program_path, sizeof program_path);
}

bool name_exists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }
