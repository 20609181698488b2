#include "platform/replace_file.h"

#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <share.h>
#include <sys/stat.h>

#include <cerrno>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

std::FILE* create_beside(const char* path, char* temporary, std::size_t size) {
  DWORD old = GetFileAttributesA(path);
  if (old != INVALID_FILE_ATTRIBUTES && (old & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    errno = EISDIR;
    return nullptr;
  }
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    int length = std::snprintf(temporary, size, "%s.vekscan-%d-%u", path, _getpid(), attempt);
    if (length < 0 || static_cast<std::size_t>(length) >= size) {
      errno = ENAMETOOLONG;
      return nullptr;
    }
    int fd = -1;
    errno_t failed = _sopen_s(&fd, temporary, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                              _SH_DENYNO, _S_IREAD | _S_IWRITE);
    if (failed == EEXIST) continue;
    if (failed != 0) {
      errno = failed;
      return nullptr;
    }
    std::FILE* file = _fdopen(fd, "wb");
    if (file == nullptr) {
      int reason = errno;
      _close(fd);
      _unlink(temporary);
      errno = reason;
    }
    return file;
  }
  errno = EEXIST;
  return nullptr;
}

// rename will not replace a file here; MoveFileEx will, and returns once
// the move is on the disk.
bool replace_file(const char* temporary, const char* path) {
  if (MoveFileExA(temporary, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  DWORD error = GetLastError();
  errno = error == ERROR_ACCESS_DENIED         ? EACCES
          : error == ERROR_PATH_NOT_FOUND ||
                  error == ERROR_FILE_NOT_FOUND ? ENOENT
                                               : EIO;
  return false;
}
