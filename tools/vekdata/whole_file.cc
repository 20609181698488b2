/*
 * Loads a regular file into memory in chunks, replacing what the string held, and turns each
 * failure into a message that starts with the path.
 */
#include "whole_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/regular_file.h"
#include "refdata/data_file.h"

bool read_whole_file(const std::string& path, std::string* bytes, std::string* error) {
  std::FILE* f = nullptr;
  FileOpening opening = open_regular_file(path.c_str(), &f);
  if (opening == FileOpening::not_regular) {
    *error = path + ": " + kNotRegularFile;
    return false;
  }
  if (opening == FileOpening::failed) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  bytes->clear();
  char chunk[8192];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes->append(chunk, got);
  bool failed = std::ferror(f) != 0;
  // Saved before fclose, which may change errno and so spoil the reason reported.
  int read_errno = errno;
  std::fclose(f);
  if (failed) *error = path + ": " + std::strerror(read_errno);
  return !failed;
}
