/*
 * Answers a command line that asks for help or version or is wrong, and opens the data for a run,
 * passing on the library's message when that fails.
 */
#include "program_start.h"

#include <cstdio>

int answer_command_line(Parsed parsed, const char* problem, const ProgramText& text, int ok,
                        int trouble) {
  switch (parsed) {
    case Parsed::help:
      std::fputs(text.usage, stdout);
      std::fputs("\n", stdout);
      std::fputs(text.help, stdout);
      // Flushing now brings out a write error, such as a full disk, while it can still change the
      // exit status.
      return std::fflush(stdout) == 0 ? ok : trouble;
    case Parsed::version:
      std::printf("%s %s\n", text.name, vek_version());
      return std::fflush(stdout) == 0 ? ok : trouble;
    case Parsed::usage_error:
      std::fprintf(stderr, "%s: %s\n%s", text.name, problem, text.usage);
      return trouble;
    case Parsed::run:
      break;
  }
  return -1;
}

vek_data* open_data(const char* dir, Say say) {
  char message[512];
  vek_data* data = vek_open(dir, message, sizeof message);
  if (data == nullptr) say("%s", message);
  return data;
}
