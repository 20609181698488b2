#include "refdata/pocketbook.h"

#include <cstring>

#include "number/digits.h"
#include "refdata/list_file.h"

bool pocketbook_line_names(const char* line, const char* digits) {
  // The digits hold no NUL, so a line shorter than nine characters differs
  // from them at its NUL: nine bytes compared give strncmp's answer.
  return std::memcmp(line, digits, kNumberDigits) == 0;
}

Lookup find_pocketbook_number(DataFile* list, const char* digits, DataError* error) {
  bool listed = false;
  bool read = scan_list_lines(list, error, [&] {
    listed = pocketbook_line_names(list_line, digits);
    return listed;
  });
  if (!read) return Lookup::failed;
  return listed ? Lookup::found : Lookup::not_found;
}
