// In place of flush_to_disk_posix.cc: what the disk does when asked, as a
// test chooses.

#include "fake_disk.h"

#include <unistd.h>

#include <cerrno>

#include "platform/flush_to_disk.h"

DiskFault disk_fault = DiskFault::none;

bool flush_to_disk(std::FILE* file) {
  if (std::fflush(file) != 0) return false;
  if (disk_fault == DiskFault::file_sync) {
    errno = EIO;
    return false;
  }
  // The descriptor gone, its close fails, as NFS's may with a write error.
  if (disk_fault == DiskFault::close) close(fileno(file));
  return true;
}

bool flush_directory(const char*) {
  if (disk_fault != DiskFault::folder_sync) return true;
  errno = EIO;
  return false;
}
