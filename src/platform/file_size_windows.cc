#include "platform/file_size.h"

#include <sys/stat.h>
#include <sys/types.h>

bool regular_file_size(const char* path, std::uint64_t* size) {
  // The 64-bit call: a file may be larger than 2 GiB.
  struct _stat64 status;
  if (_stat64(path, &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG) return false;
  *size = static_cast<std::uint64_t>(status.st_size);
  return true;
}
