#include "platform/paths.h"

#include <cstdio>
#include <cstring>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#elif defined(__unix__) || defined(__APPLE__)
#include <sys/stat.h>
#include <unistd.h>
#endif

#if defined(__linux__) || defined(_WIN32)

namespace {

// Room for any path the system will hand us, and its NUL.
constexpr std::size_t kProgramPathSize = 4096;
char program_path[kProgramPathSize];

}  // namespace

#endif

#if defined(__linux__)

const char* program_directory() {
  ssize_t length = readlink("/proc/self/exe", program_path, sizeof program_path);
  // A path that fills the buffer may have been cut short.
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof program_path) return nullptr;
  program_path[length] = '\0';
  return cut_last_name(program_path);
}

#elif defined(_WIN32)

const char* program_directory() {
  static wchar_t wide_path[kProgramPathSize];
  DWORD length = GetModuleFileNameW(nullptr, wide_path, kProgramPathSize);
  // A path that fills the buffer has been cut short.
  if (length == 0 || length >= kProgramPathSize) return nullptr;
  // The data files are opened by narrow names, in the ANSI code page. A
  // directory that code page cannot spell would name some other place.
  BOOL lost = FALSE;
  bool utf8 = GetACP() == CP_UTF8;  // which takes no lost-character check
  int bytes = WideCharToMultiByte(CP_ACP, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, wide_path, -1,
                                  program_path, sizeof program_path, nullptr,
                                  utf8 ? nullptr : &lost);
  if (bytes == 0 || lost) return nullptr;
  return cut_last_name(program_path);
}

#else

const char* program_directory() { return nullptr; }

#endif

#if defined(_WIN32)

bool name_exists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

#elif defined(__unix__) || defined(__APPLE__)

bool name_exists(const char* path) {
  struct stat status;
  return lstat(path, &status) == 0;
}

#else

// Without lstat, a file that opens is all that can be told.
bool name_exists(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (file != nullptr) std::fclose(file);
  return file != nullptr;
}

#endif
