#pragma once

#include <cstdio>

// Creates path as a new file open for writing in binary: never one that is
// there already, nor through a symbolic link put at its name. nullptr, with
// errno set (EEXIST when the name is taken), when it cannot.
std::FILE* create_new_file(const char* path);
