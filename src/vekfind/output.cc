/*
 * Sends output either to standard output or to a temporary that replaces the path at the end.
 * open_output must succeed before finish_output, which tells the two cases apart by a null path. A
 * failed or unwanted run removes the temporary instead.
 */
#include "output.h"

#include <cerrno>
#include <cstring>

#include "platform/flush_to_disk.h"
#include "platform/replace_file.h"
#include "refdata/data_file.h"
#include "say.h"

namespace {

bool failed(const char* name) {
  say("%s: %s", name, errno != 0 ? std::strerror(errno) : "write error");
  return false;
}

}  // namespace

bool open_output(Output* out, const char* path) {
  out->temporary[0] = '\0';
  if (path == nullptr || std::strcmp(path, "-") == 0) {
    out->path = nullptr;
    out->name = "standard output";
    out->stream = stdout;
    return true;
  }
  out->path = path;
  out->name = path;
  out->stream = nullptr;
  errno = 0;
  switch (create_beside(path, "vekfind", &out->stream, out->temporary, sizeof out->temporary)) {
    case Creation::created: return true;
    case Creation::not_regular: say("%s: %s", path, kNotRegularFile); return false;
    case Creation::failed: break;
  }
  return failed(path);
}

bool finish_output(Output* out, bool keep) {
  errno = 0;
  if (out->path == nullptr) {
    // With keep false, a failed flush is neither reported nor returned as false.
    return (std::fflush(out->stream) == 0 && !std::ferror(out->stream)) || !keep ||
           failed(out->name);
  }
  bool ok = keep && !std::ferror(out->stream) && flush_to_disk(out->stream);
  // fclose can overwrite errno, so the first failure's reason is held here and put back for
  // failed.
  int reason = errno;
  if (std::fclose(out->stream) != 0 && ok) {
    ok = false;
    reason = errno;
  }
  out->stream = nullptr;
  errno = reason;
  if (ok && replace_file(out->temporary, out->path)) return true;
  if (keep) failed(out->path);
  std::remove(out->temporary);
  return false;
}
