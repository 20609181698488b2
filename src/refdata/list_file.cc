#include "refdata/list_file.h"

char list_line[kLineBufferSize];

bool open_list(DataFile* list, const char* name, DataError* error) {
  return open_data_file(list, name, FileMode::text, error);
}

LineRead read_list_line(DataFile* list) {
  std::size_t copied = 0;
  bool met_end = false;
  while (copied < kLineMax) {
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
