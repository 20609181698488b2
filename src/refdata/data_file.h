#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "platform/printf_format.h"

// Room for the path of a data file, and for the reason in a message.
inline constexpr std::size_t kDataPathSize = 4096;
inline constexpr std::size_t kReasonSize = 96;

// Why a data file could not be used: the program prints
// "VEK: <file>: <reason>" and ends with status 2. file is the name as the
// file was opened, good until the next data file is opened.
struct DataError {
  const char* file;
  char reason[kReasonSize];
};


// The reason for a data file that is not a regular file (a FIFO, a
// device): it is refused at its open, never read.
inline constexpr const char* kNotRegularFile = "not a regular file";

// Sets *error to name the file and the reason, printf-style.
void set_data_error(DataError* error, const char* file, const char* format, ...)
    VEK_PRINTF_FORMAT(3, 4);

// Text mode is the program's own, the same everywhere: carriage returns are
// dropped and Ctrl-Z ends the file. Binary mode delivers every byte.
enum class FileMode { binary, text };

inline constexpr int kEndOfData = -1;
inline constexpr unsigned char kCarriageReturn = 0x0D;
inline constexpr unsigned char kCtrlZ = 0x1A;

// Data files are read a chunk at a time. 32 KiB: each shipped file comes in
// one read; a larger chunk only adds resident pages when the files are big,
// a smaller one slows the scans. The fuzzers make it a few bytes, so that
// lines and records cross its end all the time.
#ifndef VEK_DATA_CHUNK_SIZE
#define VEK_DATA_CHUNK_SIZE (32 * 1024)
#endif
inline constexpr std::size_t kDataChunkSize = VEK_DATA_CHUNK_SIZE;

// One open data file, read through a chunk buffer so that a byte costs no
// call into the C library. Only one data file is open at a time, and they all
// share one static chunk buffer. A file already held in memory is read the
// same way, its bytes standing for one chunk that is never refilled.
struct DataFile {
  std::FILE* stream;  // nullptr for a file held in memory
  const char* name;  // as opened: the path in the data directory
  FileMode mode;
  const unsigned char* chunk;
  std::size_t pos;   // next unread byte of the chunk
  std::size_t len;   // bytes in the chunk
  // Text mode: the chunk's bytes before text_end hold no Ctrl-Z, and those
  // from pos to plain_end no carriage return either, when plain_end > pos.
  std::size_t text_end;
  std::size_t plain_end;
  bool at_end;       // no more to read: the end of the file, a read error, or Ctrl-Z
  int read_error;    // errno of a failed read, 0 when none failed
};

// The data files are read from dir from now on; "" is the current
// directory, where they are read by their bare names. dir is kept, not
// copied.
void set_data_directory(const char* dir);

// Writes the path of the data file name into path: name itself in the
// current directory. False when it does not fit.
bool data_file_path(const char* dir, const char* name, char* path, std::size_t size);

// The directory set last.
const char* data_directory_in_use();

// Opens the data file name, in the data directory, for reading, when it is
// a regular file. On failure fills *error and returns false.
bool open_data_file(DataFile* file, const char* name, FileMode mode, DataError* error);

// Reads an already open stream as a data file; close_data_file closes it.
void start_data_file(DataFile* file, std::FILE* stream, const char* name, FileMode mode);

// Reads size bytes held in memory as the data file name; nothing to close.
// Any number of these may be read at once.
void start_data_memory(DataFile* file, const unsigned char* bytes, std::size_t size,
                       const char* name, FileMode mode);

void close_data_file(DataFile* file);

// Refills the chunk; false at the end of the file or on a read error.
bool refill_data_file(DataFile* file);

// The next byte, or kEndOfData at the end of the file or after a read error.
inline int next_byte(DataFile* file) {
  for (;;) {
    if (file->pos == file->len && !refill_data_file(file)) return kEndOfData;
    unsigned char c = file->chunk[file->pos++];
    if (file->mode == FileMode::text) {
      if (c == kCarriageReturn) continue;
      if (c == kCtrlZ) {
        file->at_end = true;
        file->pos = file->len;
        return kEndOfData;
      }
    }
    return c;
  }
}

// Reads up to size bytes of a binary file; returns how many were read
// before the end of the file or a read error. The _across form takes a read
// that crosses the end of the chunk.
std::size_t read_data_bytes_across(DataFile* file, unsigned char* out, std::size_t size);
inline std::size_t read_data_bytes(DataFile* file, unsigned char* out, std::size_t size) {
  // A record that lies whole in the chunk, as nearly all do.
  if (file->len - file->pos >= size) {
    std::memcpy(out, file->chunk + file->pos, size);
    file->pos += size;
    return size;
  }
  return read_data_bytes_across(file, out, size);
}

// How many bytes from the next one on stand in the chunk as they will be
// delivered: in text mode, up to the next carriage return or Ctrl-Z. 0 when
// the next byte needs next_byte, or the chunk is used up.
std::size_t plain_bytes_ahead(DataFile* file);

// True, with *error filled, when a read of the file failed.
bool data_file_failed(const DataFile* file, DataError* error);

// The answer of a lookup in one of the data files.
enum class Lookup {
  not_found,
  found,
  failed,  // the file could not be used: *error says why
};
