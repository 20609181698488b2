#pragma once

#include <cstdio>

// Writes file's buffer out and asks the system to put it on the disk, so
// that a file renamed into place after it is whole even across a power
// failure. False, with errno set, when either fails.
bool flush_to_disk(std::FILE* file);
