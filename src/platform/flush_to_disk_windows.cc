#include "platform/flush_to_disk.h"

#include <io.h>

bool flush_to_disk(std::FILE* file) { return std::fflush(file) == 0 && _commit(_fileno(file)) == 0; }

// NTFS journals its names itself: a rename is on the disk once it returns.
bool flush_directory(const char*) { return true; }
