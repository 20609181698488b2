#include "platform/terminal.h"

#include <unistd.h>

const char* const kEndOfInputKeys = "Ctrl-D";

bool is_terminal(std::FILE* stream) { return isatty(fileno(stream)) != 0; }

// POSIX streams never translate line ends.
void use_binary_mode(std::FILE*) {}
