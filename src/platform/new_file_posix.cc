#include "platform/new_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

std::FILE* create_new_file(const char* path) {
  // O_EXCL: a name that is taken, a link included, is refused.
  int fd;
  do {
    fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return nullptr;
  std::FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    int reason = errno;
    close(fd);
    unlink(path);
    errno = reason;
  }
  return file;
}
