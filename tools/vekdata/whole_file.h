#pragma once

#include <string>

// Reads all of path, a regular file, into *bytes. False, with *error as
// "path: reason", when it cannot be opened or read or is not a regular file.
bool read_whole_file(const std::string& path, std::string* bytes, std::string* error);
