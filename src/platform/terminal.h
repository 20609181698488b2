#pragma once

#include <cstdio>

// Whether the stream is a terminal, where a person watches.
bool is_terminal(std::FILE* stream);

// Bytes pass through the stream as they are: no line-end translation.
void use_binary_mode(std::FILE* stream);
