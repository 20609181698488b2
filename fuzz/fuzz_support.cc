/*
 * Gives the fuzz targets their working directory, data files and captured output.
 * enter_scratch_dir has to run before put_file, whose names are relative to the directory it
 * enters. A failed check aborts, which skips the atexit clean-up, so the files of the failing
 * input stay on disk.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace {

std::string scratch_path;

void remove_scratch_dir() {
  std::error_code ignored;
  std::filesystem::remove_all(scratch_path, ignored);
}

}  // namespace

void fuzz_check_failed(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, condition);
  std::abort();
}

void enter_scratch_dir() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/vek-fuzz-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr || chdir(pattern.c_str()) != 0) {
    std::perror("vek fuzz: scratch directory");
    std::exit(1);
  }
  scratch_path = pattern;
  std::atexit(remove_scratch_dir);
}

void put_file(const char* name, std::string_view bytes) {
  std::FILE* file = std::fopen(name, "wb");
  FUZZ_CHECK(file != nullptr);
  FUZZ_CHECK(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
  FUZZ_CHECK(std::fclose(file) == 0);
}

void start_capture(Capture* capture) {
  capture->data = nullptr;
  capture->size = 0;
  capture->stream = open_memstream(&capture->data, &capture->size);
  FUZZ_CHECK(capture->stream != nullptr);
}

std::string finish_capture(Capture* capture) {
  // Closing flushes the stream and settles data and size, so neither is read before it; the buffer
  // is then the caller's to free.
  FUZZ_CHECK(std::fclose(capture->stream) == 0);
  std::string contents(capture->data, capture->size);
  std::free(capture->data);
  return contents;
}
