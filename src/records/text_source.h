#pragma once

// A file's bytes as the text the line and CSV readers split: UTF-16 decoded
// into UTF-8, a byte order mark at the start taken off.

#include <cstddef>

#include "input.h"

// Reads more of the file's text into buf[0..size); returns how many bytes
// came, 0 at the end. A line feed after a CR that ended the last bytes read
// (input->lf_ends_cr) is taken off.
std::size_t read_text(InputFile* input, unsigned char* buf, std::size_t size);
