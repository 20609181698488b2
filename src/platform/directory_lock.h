#pragma once

#include <cstdint>

// One writer at a time in a directory: a lock taken on a file there, given
// back by the system when its holder ends however it ends.
struct FileLock {
  std::intptr_t handle;  // the open lock file; -1 when none
};

enum class Locking { held, busy, failed };

// Opens path (creating it, never through a symbolic link) and takes its lock:
// waiting for another holder when wait is true, else busy while there is
// one. failed, with errno set, when the file cannot be opened or locked.
Locking lock_file(const char* path, bool wait, FileLock* lock);

// Gives the lock back and closes the file, which stays for the next writer.
void unlock_file(FileLock* lock);
