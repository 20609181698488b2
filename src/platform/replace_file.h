#pragma once

#include <cstddef>
#include <cstdio>

// A file made whole under a temporary name beside its own, then renamed
// over it: a reader sees the old file or the new one, never part of one.

// Creates a new file in path's directory, named path and a suffix no file
// there has yet, open for writing in binary mode, with the mode of the file
// path names, if any; its name is put in temporary, of size bytes. nullptr,
// with errno set, when it cannot, or path names a directory (EISDIR).
std::FILE* create_beside(const char* path, char* temporary, std::size_t size);

// Renames temporary to path, replacing what path names, and asks the
// system to put the rename on the disk. False, with errno set, when the
// rename fails, or the disk was not told of it.
bool replace_file(const char* temporary, const char* path);
