#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Whether stream is a regular file, whose bytes can be read at any offset
// by many threads at once.
bool is_regular_stream(std::FILE* stream);

// Reads up to size bytes of the regular file stream from offset into buf:
// fewer only at its end, or on a read error, with *error its errno. The
// stream's position is neither used nor moved: threads may read the same
// file at once.
std::size_t read_at(std::FILE* stream, std::uint64_t offset, unsigned char* buf,
                    std::size_t size, int* error);
