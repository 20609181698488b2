#include "platform/paths.h"

#include <cstdio>
#include <cstring>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/stat.h>
#include <unistd.h>
#endif

#if defined(__linux__)

namespace {

// Room for any path the system will hand us, and its NUL.
constexpr std::size_t kProgramPathSize = 4096;
char program_path[kProgramPathSize];

}  // namespace

const char* program_directory() {
  ssize_t length = readlink("/proc/self/exe", program_path, sizeof program_path);
  // A path that fills the buffer may have been cut short.
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof program_path) return nullptr;
  program_path[length] = '\0';
  char* last = std::strrchr(program_path, '/');
  if (last == nullptr) return nullptr;
  // The root directory keeps its one slash.
  last[last == program_path ? 1 : 0] = '\0';
  return program_path;
}

#else

const char* program_directory() { return nullptr; }

#endif

#if defined(__unix__) || defined(__APPLE__)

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
