#pragma once

#include <cstddef>
#include <cstdio>

// A file made whole under a temporary name beside its own, then renamed
// over it: a reader sees the old file or the new one, never part of one.

enum class Creation {
  created,      // *file is the new file, open for writing in binary mode
  failed,       // errno says why: EISDIR for a directory, EACCES for a file
                // the user may not write
  not_regular,  // path names a FIFO, a device: it is left alone
};

// Creates a new file in path's directory, named ".PROGRAM-PID-N" (program,
// the process's id and a count), short whatever path's own name, and puts
// its name in temporary, of size bytes. It has the mode of the file path
// names, if any. Nothing is made when path names what the user could not
// open for writing, or what is not a regular file.
Creation create_beside(const char* path, const char* program, std::FILE** file,
                       char* temporary, std::size_t size);

// Renames temporary to path, replacing what path names, and asks the
// system to put the rename on the disk. False, with errno set, when the
// rename fails, or the disk was not told of it.
bool replace_file(const char* temporary, const char* path);
