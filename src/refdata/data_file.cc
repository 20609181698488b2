/*
 * Reads data files through one chunk, with the same cursor whether the bytes come from a stream or
 * from memory. open_data_file builds the path, opens it and hands the stream to start_data_file;
 * readers then take bytes from the chunk and call refill_data_file once pos reaches len. Streams
 * share chunk_buffer, so one must be closed before the next is started. A failed read looks like
 * the end of the data until data_file_failed is asked.
 */
#include "refdata/data_file.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "platform/paths.h"
#include "platform/regular_file.h"

namespace {

constexpr std::size_t kChunkSize = kDataChunkSize;
unsigned char chunk_buffer[kChunkSize];
// True from start_data_file to close_data_file; files held in memory leave it alone.
bool chunk_in_use = false;

const char* data_directory = "";
// The path of the one open data file, when it is not in the current directory.
char opened_path[kDataPathSize];

}  // namespace

void set_data_error(DataError* error, const char* file, const char* format, ...) {
  error->file = file;
  std::va_list args;
  va_start(args, format);
  std::vsnprintf(error->reason, sizeof error->reason, format, args);
  va_end(args);
}

bool data_file_path(const char* dir, const char* name, char* path, std::size_t size) {
  std::size_t dir_length = std::strlen(dir);
  // An empty dir, or one that already ends in a separator, gets none added: with '/' as the
  // separator, "data" and "data/" both give data/VEKHIGH.DAT, and "" gives the bare name.
  bool separated = dir_length == 0 || std::strchr(kPathSeparators, dir[dir_length - 1]) != nullptr;
  const char separator[] = {separated ? '\0' : kPathSeparator, '\0'};
  int length = std::snprintf(path, size, "%s%s%s", dir, separator, name);
  // snprintf returns the full length without the terminator, so a length equal to size already
  // means the path was cut.
  return length >= 0 && static_cast<std::size_t>(length) < size;
}

void set_data_directory(const char* dir) { data_directory = dir; }

const char* data_directory_in_use() { return data_directory; }

bool open_data_file(DataFile* file, const char* name, FileMode mode, DataError* error) {
  const char* path = name;
  if (data_directory[0] != '\0') {
    if (!data_file_path(data_directory, name, opened_path, sizeof opened_path)) {
      set_data_error(error, name, "path too long");
      return false;
    }
    path = opened_path;
  }
  // Cleared so that a failure that sets no errno is reported as ENOENT, not as some earlier error.
  errno = 0;
  std::FILE* stream = nullptr;
  FileOpening opening = open_regular_file(path, &stream);
  if (opening == FileOpening::not_regular) {
    set_data_error(error, path, "%s", kNotRegularFile);
    return false;
  }
  if (opening == FileOpening::failed) {
    set_data_error(error, path, "%s", std::strerror(errno != 0 ? errno : ENOENT));
    return false;
  }
  start_data_file(file, stream, path, mode);
  return true;
}

void start_data_file(DataFile* file, std::FILE* stream, const char* name, FileMode mode) {
  assert(!chunk_in_use && "one data file at a time");
  // The chunk buffer does the buffering; a second one in stdio would only copy.
  std::setvbuf(stream, nullptr, _IONBF, 0);
  *file = DataFile{stream, name, mode, chunk_buffer, 0, 0, 0, 0, false, 0};
  chunk_in_use = true;
}

void start_data_memory(DataFile* file, const unsigned char* bytes, std::size_t size,
                       const char* name, FileMode mode) {
  *file = DataFile{nullptr, name, mode, bytes, 0, size, size, 0, true, 0};
  // With at_end set from the start no refill will come, so the search for Ctrl-Z is made here.
  if (mode == FileMode::text && size > 0) {
    const void* ctrl_z = std::memchr(bytes, kCtrlZ, size);
    if (ctrl_z != nullptr) file->text_end = static_cast<const unsigned char*>(ctrl_z) - bytes;
  }
}

void close_data_file(DataFile* file) {
  // Does nothing for a file in memory or one already closed, so neither can release a chunk buffer
  // another stream is using.
  if (file->stream == nullptr) return;
  std::fclose(file->stream);
  file->stream = nullptr;
  chunk_in_use = false;
}

bool refill_data_file(DataFile* file) {
  if (file->at_end) return false;
  errno = 0;
  std::size_t got = std::fread(chunk_buffer, 1, kChunkSize, file->stream);
  file->chunk = chunk_buffer;
  file->pos = 0;
  file->len = got;
  // An offset into the old chunk means nothing in the new one; 0 makes plain_bytes_ahead search
  // again.
  file->plain_end = 0;
  file->text_end = got;
  if (file->mode == FileMode::text) {
    const void* ctrl_z = std::memchr(file->chunk, kCtrlZ, got);
    if (ctrl_z != nullptr) file->text_end = static_cast<const unsigned char*>(ctrl_z) - file->chunk;
  }
  if (got > 0) {
    // Short of an error, fread stops short only at the end of the file: no
    // need to ask again. An error is reported once the bytes before it are
    // used up.
    if (got < kChunkSize && !std::ferror(file->stream)) file->at_end = true;
    return true;
  }
  if (std::ferror(file->stream)) file->read_error = errno != 0 ? errno : EIO;
  file->at_end = true;
  return false;
}

std::size_t plain_bytes_ahead(DataFile* file) {
  if (file->mode == FileMode::binary) return file->len - file->pos;
  // A run found earlier holds while pos is inside it, so the bytes are searched once a run, not
  // once a call.
  if (file->plain_end <= file->pos) {
    const unsigned char* from = file->chunk + file->pos;
    const void* cr = std::memchr(from, kCarriageReturn, file->text_end - file->pos);
    file->plain_end = cr != nullptr ? static_cast<const unsigned char*>(cr) - file->chunk
                                    : file->text_end;
  }
  return file->plain_end - file->pos;
}

std::size_t read_data_bytes_across(DataFile* file, unsigned char* out, std::size_t size) {
  assert(file->mode == FileMode::binary && "records come from binary files");
  std::size_t done = 0;
  while (done < size) {
    // Refills only when the chunk is used up: 16 bytes asked for with 4 left are copied as 4, then
    // 12 from the next chunk. If the refill fails, the count so far is returned.
    if (file->pos == file->len && !refill_data_file(file)) break;
    std::size_t run = std::min(file->len - file->pos, size - done);
    std::memcpy(out + done, file->chunk + file->pos, run);
    file->pos += run;
    done += run;
  }
  return done;
}

bool data_file_failed(const DataFile* file, DataError* error) {
  if (file->read_error == 0) return false;
  set_data_error(error, file->name, "%s", std::strerror(file->read_error));
  return true;
}
