#pragma once

#include <cstdint>

// The size of the regular file path names (or a link to one); false when
// it names something else or cannot be asked.
bool regular_file_size(const char* path, std::uint64_t* size);
