/*
 * Copies a data file chunk by chunk into one growing heap block, which can then be reread from any
 * offset. A failed load frees what it had gathered; after a successful one the caller must release
 * the block.
 */
#include "held_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Grows *held to take more bytes; false when memory runs out.
bool append(HeldFile* held, std::size_t* room, const unsigned char* bytes, std::size_t size) {
  if (held->size + size > *room) {
    std::size_t wanted = *room == 0 ? kDataChunkSize : *room;
    while (wanted < held->size + size) wanted *= 2;
    void* grown = std::realloc(held->bytes, wanted);
    // The old block survives a failed realloc and stays in held->bytes, so hold_data_file can
    // still free it.
    if (grown == nullptr) return false;
    held->bytes = static_cast<unsigned char*>(grown);
    *room = wanted;
  }
  std::memcpy(held->bytes + held->size, bytes, size);
  held->size += size;
  return true;
}

}  // namespace

bool hold_data_file(const char* name, HeldFile* held, DataError* error) {
  *held = HeldFile{nullptr, 0, name};
  DataFile file;
  if (!open_data_file(&file, name, FileMode::binary, error)) return false;
  held->name = file.name;
  std::size_t room = 0;
  bool ok = true;
  while (ok && (file.pos < file.len || refill_data_file(&file))) {
    ok = append(held, &room, file.chunk + file.pos, file.len - file.pos);
    // Marks the chunk as used up, so the next pass refills instead of appending it again.
    file.pos = file.len;
  }
  if (!ok) {
    set_data_error(error, held->name, "%s", std::strerror(ENOMEM));
  } else if (data_file_failed(&file, error)) {
    ok = false;
  }
  close_data_file(&file);
  if (!ok) release_held_file(held);
  return ok;
}

void release_held_file(HeldFile* held) {
  std::free(held->bytes);
  held->bytes = nullptr;
  held->size = 0;
}

void read_held_file(const HeldFile& held, std::size_t from, FileMode mode, DataFile* file) {
  // from must not exceed held.size, or the unsigned subtraction wraps to a huge length.
  start_data_memory(file, held.bytes + from, held.size - from, held.name, mode);
}
