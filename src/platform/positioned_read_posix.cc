/*
 * Loops over pread on the stream's descriptor, so stdio's buffer plays no part in what is read.
 */
#include "platform/positioned_read.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

bool is_regular_stream(std::FILE* stream) {
  struct stat status;
  return fstat(fileno(stream), &status) == 0 && S_ISREG(status.st_mode);
}

std::size_t read_at(std::FILE* stream, std::uint64_t offset, unsigned char* buf,
                    std::size_t size, int* error) {
  int fd = fileno(stream);
  std::size_t done = 0;
  while (done < size) {
    ssize_t got = pread(fd, buf + done, size - done, static_cast<off_t>(offset + done));
    if (got == 0) break;
    if (got < 0) {
      // A signal came before any byte did: done has not moved, so the same range is asked for
      // again.
      if (errno == EINTR) continue;
      *error = errno;
      break;
    }
    done += static_cast<std::size_t>(got);
  }
  return done;
}
