#pragma once

#include <cstdio>

// Writes file's buffer out and asks the system to put it on the disk, so
// that a file renamed into place after it is whole even across a power
// failure. False, with errno set, when either fails.
bool flush_to_disk(std::FILE* file);

// Asks the system to put the names in dir on the disk, so that renames into
// it survive a power failure. False, with errno set, when it cannot.
bool flush_directory(const char* dir);
