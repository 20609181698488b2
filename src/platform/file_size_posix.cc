/*
 * Asks stat, which follows links, and sets *size only for a regular file.
 */
#include "platform/file_size.h"

#include <sys/stat.h>

bool regular_file_size(const char* path, std::uint64_t* size) {
  struct stat status;
  if (stat(path, &status) != 0 || !S_ISREG(status.st_mode)) return false;
  *size = static_cast<std::uint64_t>(status.st_size);
  return true;
}
