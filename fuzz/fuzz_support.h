#pragma once

// What every fuzz target shares: a check that stops the run with a message,
// a scratch directory to put data files in, and a stream to catch output.

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

// Stops the fuzzer, which keeps the input that broke the invariant.
#define FUZZ_CHECK(condition)                                                        \
  do {                                                                               \
    if (!(condition)) fuzz_check_failed(#condition, __FILE__, __LINE__);             \
  } while (0)

[[noreturn]] void fuzz_check_failed(const char* condition, const char* file, int line);

// Makes a fresh directory under $TMPDIR (or /tmp) the current directory, for
// the data files the readers open by their fixed names.
void enter_scratch_dir();

// Writes bytes to name in the current directory.
void put_file(const char* name, std::string_view bytes);

// A stream whose contents can be read back: where a lookup writes its answer.
struct Capture {
  std::FILE* stream;
  char* data;
  std::size_t size;
};
void start_capture(Capture* capture);
// Closes the stream and returns everything written to it.
std::string finish_capture(Capture* capture);
