#pragma once

#include <cstdio>

// Whether the stream is a terminal, where a person watches.
bool is_terminal(std::FILE* stream);

// Bytes pass through the stream as they are: no line-end translation.
void use_binary_mode(std::FILE* stream);

// The keys that end input typed on the terminal, as a person is told them.
extern const char* const kEndOfInputKeys;
