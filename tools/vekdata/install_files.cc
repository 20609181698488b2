#include "install_files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/new_file.h"

namespace {

bool write_temporary(const std::string& path, const BuiltFile& file, const DiskSync& sync,
                     std::string* error) {
  std::string temporary = path + kTemporarySuffix;
  // One left by a build cut short goes, by its name: a link there is
  // removed, never written through. The lock keeps other builds away.
  // A directory there is not one; it stays, and the creation fails.
  std::error_code ec;
  if (!std::filesystem::is_directory(std::filesystem::symlink_status(temporary, ec))) {
    std::filesystem::remove(temporary, ec);
  }
  std::FILE* f = ec ? nullptr : create_new_file(temporary.c_str());
  if (f == nullptr) {
    *error = temporary + ": " + (ec ? ec.message() : std::strerror(errno));
    return false;
  }
  bool ok = std::fwrite(file.bytes, 1, file.size, f) == file.size && sync.file(f);
  int reason = errno;  // before fclose can change it
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    reason = errno;
  }
  if (!ok) *error = path + ": " + std::strerror(reason);
  return ok;
}

}  // namespace

bool install_built_files(const std::string& dir, const BuiltFile* files, std::size_t count,
                         const DiskSync& sync, std::string* error, int steps) {
  auto path_of = [&](std::size_t k) { return (std::filesystem::path(dir) / files[k].name).string(); };
  auto go_on = [&] { return steps < 0 || steps-- > 0; };
  bool ok = true;
  std::size_t renamed = 0;
  for (std::size_t k = 0; k < count && ok; ++k) {
    if (!go_on()) return false;
    ok = write_temporary(path_of(k), files[k], sync, error);
  }
  if (ok && !go_on()) return false;
  if (ok && !sync.directory(dir.c_str())) {
    *error = dir + ": " + std::strerror(errno);
    ok = false;
  }
  for (; renamed < count && ok; ++renamed) {
    if (!go_on()) return false;
    std::error_code ec;
    std::filesystem::rename(path_of(renamed) + kTemporarySuffix, path_of(renamed), ec);
    if (ec) {
      *error = path_of(renamed) + ": " + ec.message();
      ok = false;
      break;
    }
  }
  if (ok && !go_on()) return false;
  if (ok && !sync.directory(dir.c_str())) {
    *error = dir + ": " + std::strerror(errno);
    ok = false;
  }
  // What was renamed stays: the temporaries left say the build is unfinished.
  if (!ok && renamed == 0) {
    for (std::size_t k = 0; k < count; ++k) std::remove((path_of(k) + kTemporarySuffix).c_str());
  }
  return ok;
}

std::string unfinished_build(const std::string& dir, const char* const* names, std::size_t count) {
  std::string left;
  for (std::size_t k = 0; k < count; ++k) {
    std::string temporary = (std::filesystem::path(dir) / names[k]).string() + kTemporarySuffix;
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(temporary, ec))) continue;
    left += (left.empty() ? "" : ", ") + temporary;
  }
  return left;
}
