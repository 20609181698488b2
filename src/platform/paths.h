#pragma once

// What the program asks of the file system beyond opening its data files.

// The directory that holds the running program, as the operating system
// knows it (never from the argument list or the environment), without a
// trailing separator; nullptr when it cannot be told.
const char* program_directory();

// True when anything stands under path: a file, a directory, even a broken
// symbolic link.
bool name_exists(const char* path);
