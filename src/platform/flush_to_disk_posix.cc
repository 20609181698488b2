#include <unistd.h>

#include "platform/flush_to_disk.h"

bool flush_to_disk(std::FILE* file) { return std::fflush(file) == 0 && fsync(fileno(file)) == 0; }
