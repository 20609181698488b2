#include "platform/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>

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
  return cut_last_name(program_path);
}

bool name_exists(const char* path) {
  struct stat status;
  return lstat(path, &status) == 0;
}
