/*
 * Makes a new file beside the one to be replaced, then moves it over that one. create_beside first
 * checks what path names now, and hands back an open stream and the temporary name; the caller
 * fills and closes the stream, then gives that name to replace_file. Both report failure through
 * errno, which replace_file has to derive from the Windows error code.
 */
#include "platform/replace_file.h"

#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <share.h>
#include <sys/stat.h>

#include <cerrno>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

Creation create_beside(const char* path, const char* program, std::FILE** file,
                       char* temporary, std::size_t size) {
  struct _stat64 old;
  if (_stat64(path, &old) == 0) {
    if ((old.st_mode & _S_IFMT) == _S_IFDIR) {
      errno = EISDIR;
      return Creation::failed;
    }
    // NUL, CON: devices, never replaced.
    if ((old.st_mode & _S_IFMT) != _S_IFREG) return Creation::not_regular;
    // A read-only file is refused as `>` refuses it.
    if (_access(path, 2) != 0) return Creation::failed;
  }
  int dir_length = 0;
  // The directory part runs through the last separator, the drive's colon included: "C:\a\b.txt"
  // gives 5, and a bare "b.txt" gives 0, the current directory.
  for (int k = 0; path[k] != '\0'; ++k) {
    if (path[k] == '/' || path[k] == '\\' || path[k] == ':') dir_length = k + 1;
  }
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    int length = std::snprintf(temporary, size, "%.*s.%s-%d-%u", dir_length, path, program,
                               _getpid(), attempt);
    if (length < 0 || static_cast<std::size_t>(length) >= size) {
      errno = ENAMETOOLONG;
      return Creation::failed;
    }
    int fd = -1;
    errno_t failed = _sopen_s(&fd, temporary, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                              _SH_DENYNO, _S_IREAD | _S_IWRITE);
    // _O_EXCL refuses a name already taken, so the next count is tried, up to 100 names.
    if (failed == EEXIST) continue;
    if (failed != 0) {
      errno = failed;
      return Creation::failed;
    }
    *file = _fdopen(fd, "wb");
    if (*file == nullptr) {
      // Closing and unlinking may set errno themselves, so the reason for the failure is kept
      // across them.
      int reason = errno;
      _close(fd);
      _unlink(temporary);
      errno = reason;
      return Creation::failed;
    }
    return Creation::created;
  }
  errno = EEXIST;
  return Creation::failed;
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
