#include "platform/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/flush_to_disk.h"

namespace {

// Whether the file path names, seen as seen, may be replaced: created,
// with its mode, when the user may write it. It is opened for writing, as
// `>` would, but neither truncated nor waited on; what is not a regular
// file is never opened.
Creation writable_file(const char* path, const struct stat& seen, mode_t* mode) {
  if (S_ISDIR(seen.st_mode)) {
    errno = EISDIR;
    return Creation::failed;
  }
  if (!S_ISREG(seen.st_mode)) return Creation::not_regular;
  int fd = open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Creation::failed;
  // Asked again of what was opened: it may have been swapped since.
  struct stat opened;
  bool regular = fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode);
  close(fd);
  if (!regular) return Creation::not_regular;
  *mode = opened.st_mode & 07777;
  return Creation::created;
}

}  // namespace

Creation create_beside(const char* path, const char* program, std::FILE** file,
                       char* temporary, std::size_t size) {
  // A file that is there keeps its mode: rows of numbers are often kept
  // from other users. A new one gets what the umask gives any new file.
  struct stat old;
  bool replacing = stat(path, &old) == 0;
  mode_t mode = 0;
  if (replacing) {
    Creation writable = writable_file(path, old, &mode);
    if (writable != Creation::created) return writable;
  }
  // In path's directory, under a name of its own length: FILE's name may
  // be as long as the system allows.
  const char* slash = std::strrchr(path, '/');
  int dir_length = slash == nullptr ? 0 : static_cast<int>(slash - path + 1);
  // The process's id and a count make a name no other run takes.
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    int length = std::snprintf(temporary, size, "%.*s.%s-%ld-%u", dir_length, path, program,
                               static_cast<long>(getpid()), attempt);
    if (length < 0 || static_cast<std::size_t>(length) >= size) {
      errno = ENAMETOOLONG;
      return Creation::failed;
    }
    int fd = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replacing ? 0600 : 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return Creation::failed;
    *file = replacing && fchmod(fd, mode) != 0 ? nullptr : fdopen(fd, "wb");
    if (*file == nullptr) {
      int reason = errno;
      close(fd);
      unlink(temporary);
      errno = reason;
      return Creation::failed;
    }
    return Creation::created;
  }
  errno = EEXIST;
  return Creation::failed;
}

bool replace_file(const char* temporary, const char* path) {
  if (std::rename(temporary, path) != 0) return false;
  // The directory's names hold the rename.
  const char* slash = std::strrchr(path, '/');
  std::string dir = slash == nullptr ? "." : slash == path ? "/" : std::string(path, slash);
  return flush_directory(dir.c_str());
}
