#include "platform/paths.h"

#include <cstdio>

// A system that cannot tell where the program is: only the current
// directory is searched.
const char* program_directory() { return nullptr; }

// Without lstat, a file that opens is all that can be told.
bool name_exists(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (file != nullptr) std::fclose(file);
  return file != nullptr;
}
