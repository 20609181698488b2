#include "platform/new_file.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

std::FILE* create_new_file(const char* path) {
  // _O_EXCL: a name that is taken, a link included, is refused.
  int fd = _open(path, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (fd < 0) return nullptr;
  std::FILE* file = _fdopen(fd, "wb");
  if (file == nullptr) {
    int reason = errno;
    _close(fd);
    std::remove(path);
    errno = reason;
  }
  return file;
}
