#include "platform/positioned_read.h"

#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <windows.h>

#include <cerrno>

bool is_regular_stream(std::FILE* stream) {
  struct _stat64 status;
  return _fstat64(_fileno(stream), &status) == 0 && (status.st_mode & _S_IFMT) == _S_IFREG;
}

std::size_t read_at(std::FILE* stream, std::uint64_t offset, unsigned char* buf,
                    std::size_t size, int* error) {
  HANDLE file = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  if (file == INVALID_HANDLE_VALUE) {
    *error = EBADF;
    return 0;
  }
  // A read at an offset moves a handle's file position: the stream's reads
  // after it must not see that.
  LARGE_INTEGER zero{};
  LARGE_INTEGER position{};
  bool kept = SetFilePointerEx(file, zero, &position, FILE_CURRENT) != 0;
  std::size_t done = 0;
  while (done < size) {
    // An offset of its own for each read: no shared file position.
    OVERLAPPED at{};
    std::uint64_t from = offset + done;
    at.Offset = static_cast<DWORD>(from);
    at.OffsetHigh = static_cast<DWORD>(from >> 32);
    DWORD want = size - done > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size - done);
    DWORD got = 0;
    if (!ReadFile(file, buf + done, want, &got, &at)) {
      if (GetLastError() != ERROR_HANDLE_EOF) *error = EIO;
      break;
    }
    if (got == 0) break;
    done += got;
  }
  if (kept) SetFilePointerEx(file, position, nullptr, FILE_BEGIN);
  return done;
}
