#pragma once

#include <cstdio>

// Data files are opened only when they are regular files: a FIFO would hold
// the open until some writer came, and a device (/dev/zero) never ends.
enum class FileOpening {
  opened,       // *stream is the file, open for reading in binary mode
  failed,       // errno says why; a directory is EISDIR, as a read of one says
  not_regular,  // a FIFO, a device: closed again without a read
};

// Opens path for reading in binary mode when it names a regular file (or a
// link to one). The open never waits, whatever path names.
FileOpening open_regular_file(const char* path, std::FILE** stream);
