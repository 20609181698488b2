#pragma once

#include <cstddef>

#include "refdata/data_file.h"

// One data file read whole into memory, so that its lookups can be run as
// often as the answer tables need, on the same bytes.
struct HeldFile {
  unsigned char* bytes;  // malloc'd; nullptr when the file is empty
  std::size_t size;
  // As it was opened, for messages: good until the next data file is opened,
  // as a DataError's file is.
  const char* name;
};

// Reads the data file name from the data directory. On failure fills
// *error and returns false.
bool hold_data_file(const char* name, HeldFile* held, DataError* error);

void release_held_file(HeldFile* held);

// The held bytes as a data file to read; nothing to close.
void read_held_file(const HeldFile& held, std::size_t from, FileMode mode, DataFile* file);
