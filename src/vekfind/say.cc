/*
 * Formats into a fixed buffer, cutting longer messages short, then prints one prefixed line.
 */
#include "say.h"

#include <cstdarg>
#include <cstdio>

void say(const char* format, ...) {
  char line[8192];
  std::va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  std::fprintf(stderr, "vekfind: %s\n", line);
}
