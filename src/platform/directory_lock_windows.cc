/*
 * Holds the lock as an exclusive lock on one byte of the opened file. The open handle carries it
 * from lock_file to unlock_file in the caller's FileLock, whose handle stays -1 unless the lock
 * was taken.
 */
#include "platform/directory_lock.h"

#include <windows.h>

#include <cerrno>

Locking lock_file(const char* path, bool wait, FileLock* lock) {
  *lock = FileLock{-1};
  // A reparse point is opened itself, not what it points at.
  HANDLE file = CreateFileA(path, GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DWORD reason = GetLastError();
    // Win32 reports through GetLastError, so the reason is translated to errno here.
    errno = reason == ERROR_ACCESS_DENIED                                    ? EACCES
            : reason == ERROR_FILE_NOT_FOUND || reason == ERROR_PATH_NOT_FOUND ? ENOENT
                                                                               : EIO;
    return Locking::failed;
  }
  // The zeroed offset puts the locked byte at 0 for every caller, so they all contend for it; it
  // need not exist in the file.
  OVERLAPPED at{};
  DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
  if (!LockFileEx(file, flags, 0, 1, 0, &at)) {
    // Read before CloseHandle, which may replace the last error.
    DWORD reason = GetLastError();
    CloseHandle(file);
    if (reason == ERROR_LOCK_VIOLATION || reason == ERROR_IO_PENDING) return Locking::busy;
    errno = EIO;
    return Locking::failed;
  }
  lock->handle = reinterpret_cast<std::intptr_t>(file);
  return Locking::held;
}

void unlock_file(FileLock* lock) {
  if (lock->handle == -1) return;
  // Closing gives the lock back.
  CloseHandle(reinterpret_cast<HANDLE>(lock->handle));
  lock->handle = -1;
}
