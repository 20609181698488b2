#include "platform/replace_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/flush_to_disk.h"

std::FILE* create_beside(const char* path, char* temporary, std::size_t size) {
  // The process's id and a count make a name no other run takes; the
  // mode is the one the umask gives any new file.
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    int length = std::snprintf(temporary, size, "%s.vekscan-%ld-%u", path,
                               static_cast<long>(getpid()), attempt);
    if (length < 0 || static_cast<std::size_t>(length) >= size) {
      errno = ENAMETOOLONG;
      return nullptr;
    }
    int fd = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return nullptr;
    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
      int reason = errno;
      close(fd);
      unlink(temporary);
      errno = reason;
    }
    return file;
  }
  errno = EEXIST;
  return nullptr;
}

bool replace_file(const char* temporary, const char* path) {
  if (std::rename(temporary, path) != 0) return false;
  // The directory's names hold the rename.
  char dir[4096] = ".";
  const char* slash = std::strrchr(path, '/');
  if (slash != nullptr) {
    std::size_t length = slash == path ? 1 : static_cast<std::size_t>(slash - path);
    if (length < sizeof dir) {
      std::memcpy(dir, path, length);
      dir[length] = '\0';
    }
  }
  flush_directory(dir);
  return true;
}
