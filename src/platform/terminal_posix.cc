#include "platform/terminal.h"

#include <unistd.h>

bool is_terminal(std::FILE* stream) { return isatty(fileno(stream)) != 0; }

// POSIX streams never translate line ends.
void use_binary_mode(std::FILE*) {}
