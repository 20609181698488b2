#include "platform/terminal.h"

#include <fcntl.h>
#include <io.h>

// The console ends a read at a Ctrl-Z that starts a line.
const char* const kEndOfInputKeys = "Ctrl-Z then Enter";

bool is_terminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

void use_binary_mode(std::FILE* stream) { _setmode(_fileno(stream), _O_BINARY); }
