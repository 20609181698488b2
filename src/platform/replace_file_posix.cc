#include "platform/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/flush_to_disk.h"

std::FILE* create_beside(const char* path, char* temporary, std::size_t size) {
  // A file that is there keeps its mode: rows of numbers are often kept
  // from other users. A new one gets what the umask gives any new file.
  struct stat old;
  bool replacing = stat(path, &old) == 0;
  if (replacing && S_ISDIR(old.st_mode)) {
    errno = EISDIR;
    return nullptr;
  }
  // The process's id and a count make a name no other run takes.
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    int length = std::snprintf(temporary, size, "%s.vekscan-%ld-%u", path,
                               static_cast<long>(getpid()), attempt);
    if (length < 0 || static_cast<std::size_t>(length) >= size) {
      errno = ENAMETOOLONG;
      return nullptr;
    }
    int fd = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replacing ? 0600 : 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return nullptr;
    std::FILE* file = replacing && fchmod(fd, old.st_mode & 07777) != 0 ? nullptr
                                                                       : fdopen(fd, "wb");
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
  const char* slash = std::strrchr(path, '/');
  std::string dir = slash == nullptr ? "." : slash == path ? "/" : std::string(path, slash);
  return flush_directory(dir.c_str());
}
