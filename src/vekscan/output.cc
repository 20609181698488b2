/*
 * Forwards to the four-argument open_output with this program's name and say.
 */
#include "output.h"

#include "say.h"

bool open_output(Output* out, const char* path) {
  return open_output(out, path, "vekscan", say);
}
