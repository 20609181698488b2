#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

FileOpening fail_closing(int fd) {
  int reason = errno;
  close(fd);
  errno = reason;
  return FileOpening::failed;
}

}  // namespace

FileOpening open_regular_file(const char* path, std::FILE** stream) {
  // Without O_NONBLOCK a FIFO with no writer holds the open; the kind is
  // asked of what was opened, so that nothing can swap it in between.
  // O_NOCTTY: a terminal opened here does not become ours.
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return FileOpening::failed;
  struct stat status;
  if (fstat(fd, &status) != 0) return fail_closing(fd);
  if (!S_ISREG(status.st_mode)) {
    close(fd);
    if (!S_ISDIR(status.st_mode)) return FileOpening::not_regular;
    errno = EISDIR;
    return FileOpening::failed;
  }
  // A regular file never blocks: reads are plain ones again.
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return fail_closing(fd);
  std::FILE* file = fdopen(fd, "rb");
  if (file == nullptr) return fail_closing(fd);
  *stream = file;
  return FileOpening::opened;
}
