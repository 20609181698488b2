#pragma once

// Windows only: the directory of a loaded module, for the program and the
// library alike.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstddef>

// The directory that holds module (nullptr: the program), in path, as a
// narrow name the data files can be opened by; nullptr when it cannot be
// told or spelled.
const char* module_directory(HMODULE module, char* path, std::size_t size);
