#include "platform/flush_to_disk.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

// The stdio buffer goes first: fsync sees only what the system already has.
bool flush_to_disk(std::FILE* file) { return std::fflush(file) == 0 && fsync(fileno(file)) == 0; }

bool flush_directory(const char* dir) {
  int fd = open(dir, O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  bool ok = fsync(fd) == 0;
  // Saved because close may change errno.
  int reason = errno;
  close(fd);
  errno = reason;
  return ok;
}
