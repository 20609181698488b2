#pragma once

// What the fake disk fails at next.
enum class DiskFault {
  none,
  file_sync,    // flush_to_disk: the file's data
  close,        // the file's close, after its sync
  folder_sync,  // flush_directory: the rename
};
extern DiskFault disk_fault;
