/*
 * Carries output either straight to standard output or through a temporary file that takes the
 * target's place at the end. A null path marks standard output, which is never closed or renamed
 * here. For a file, sync_output has to come before finish_output with keep, since only it checks
 * for write errors; close_output runs both in that order.
 */
#include "output_file.h"

#include <cerrno>
#include <cstring>

#include "platform/flush_to_disk.h"
#include "platform/replace_file.h"
#include "refdata/data_file.h"

namespace {

bool failed(const Output* out, const char* name) {
  // Callers clear errno before the work, so 0 means the failure left no reason, and an older one
  // is not reported.
  out->say("%s: %s", name, errno != 0 ? std::strerror(errno) : "write error");
  return false;
}

}  // namespace

bool open_output(Output* out, const char* path, const char* program, Say say) {
  if (path != nullptr && std::strcmp(path, "-") == 0) path = nullptr;
  out->path = path;
  out->name = path != nullptr ? path : "standard output";
  out->say = say;
  out->temporary[0] = '\0';
  if (path == nullptr) {
    out->stream = stdout;
    return true;
  }
  errno = 0;
  out->stream = nullptr;
  switch (create_beside(path, program, &out->stream, out->temporary, sizeof out->temporary)) {
    case Creation::created:
      return true;
    case Creation::not_regular:
      say("%s: %s", path, kNotRegularFile);
      return false;
    case Creation::failed:
      break;
  }
  return failed(out, path);
}

bool flush_output(Output* out) {
  errno = 0;
  return (std::fflush(out->stream) == 0 && !std::ferror(out->stream)) || failed(out, out->name);
}

bool sync_output(Output* out) {
  if (out->path == nullptr) return true;
  errno = 0;
  bool ok = !std::ferror(out->stream) && flush_to_disk(out->stream);
  // fclose may change errno, so the first failure's reason is kept aside and put back for the
  // message.
  int reason = errno;
  if (std::fclose(out->stream) != 0 && ok) {
    ok = false;
    reason = errno;
  }
  // Null tells finish_output that the stream is already closed; closing it twice would be
  // undefined.
  out->stream = nullptr;
  errno = reason;
  return ok || failed(out, out->name);
}

bool finish_output(Output* out, bool keep) {
  if (out->path == nullptr) return true;
  if (out->stream != nullptr) std::fclose(out->stream);
  out->stream = nullptr;
  errno = 0;
  if (keep && replace_file(out->temporary, out->path)) return true;
  if (keep) failed(out, out->path);
  std::remove(out->temporary);
  return false;
}

bool close_output(Output* out, bool keep) {
  if (out->path == nullptr) {
    if (keep) return flush_output(out);
    std::fflush(out->stream);
    return true;
  }
  // A failed sync turns keep off, so the temporary file is removed, the target stays, and no
  // second message follows.
  return finish_output(out, keep && sync_output(out));
}
