#include "refdata/list_file.h"

#include <algorithm>
#include <cstring>

char list_line[kLineBufferSize];

bool open_list(DataFile* list, const char* name, DataError* error) {
  return open_data_file(list, name, FileMode::text, error);
}

LineRead read_list_line(DataFile* list) {
  std::size_t copied = 0;
  bool met_end = false;
  while (copied < kLineMax) {
    if (list->pos == list->len && !refill_data_file(list)) {
      met_end = true;
      break;
    }
    // Plain bytes go over in one copy, up to and including a line feed.
    std::size_t run = std::min(plain_bytes_ahead(list), kLineMax - copied);
    if (run > 0) {
      const unsigned char* from = list->chunk + list->pos;
      const void* feed = std::memchr(from, '\n', run);
      std::size_t take = feed != nullptr ? static_cast<const unsigned char*>(feed) - from + 1 : run;
      std::memcpy(list_line + copied, from, take);
      list->pos += take;
      copied += take;
      if (feed != nullptr) break;
      continue;
    }
    // A carriage return or Ctrl-Z: the byte after what text mode drops.
    int c = next_byte(list);
    if (c == kEndOfData) {
      met_end = true;
      break;
    }
    list_line[copied++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  if (copied > 0) list_line[copied] = '\0';
  if (list->read_error != 0) return LineRead::failed;
  return met_end ? LineRead::end : LineRead::line;
}
