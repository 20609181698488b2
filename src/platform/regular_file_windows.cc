#include "platform/regular_file.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>

FileOpening open_regular_file(const char* path, std::FILE** stream) {
  // Opening a pipe or a device does not wait here (a directory is refused
  // by the open itself): the kind is asked of the open file.
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return FileOpening::failed;
  struct _stat64 status;
  if (_fstat64(_fileno(file), &status) != 0) {
    int reason = errno;
    std::fclose(file);
    errno = reason;
    return FileOpening::failed;
  }
  if ((status.st_mode & _S_IFMT) != _S_IFREG) {
    std::fclose(file);
    return FileOpening::not_regular;
  }
  *stream = file;
  return FileOpening::opened;
}
