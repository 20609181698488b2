#pragma once

// The directory that holds the file this library's code was loaded from: the
// shared library, or the program it is linked into. nullptr when it cannot
// be told.
const char* library_directory();
