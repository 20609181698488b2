#include "platform/directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

Locking lock_file(const char* path, bool wait, FileLock* lock) {
  *lock = FileLock{-1};
  // Read only: the lock is all it is for, and a lock file that another
  // user made, readable by all, serves as well.
  int fd;
  do {
    fd = open(path, O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return Locking::failed;
  int taken;
  do {
    taken = flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
  } while (taken != 0 && errno == EINTR);
  if (taken != 0) {
    int reason = errno;
    close(fd);
    errno = reason;
    return reason == EWOULDBLOCK ? Locking::busy : Locking::failed;
  }
  lock->handle = fd;
  return Locking::held;
}

void unlock_file(FileLock* lock) {
  if (lock->handle < 0) return;
  // Closing gives the lock back.
  close(static_cast<int>(lock->handle));
  lock->handle = -1;
}
