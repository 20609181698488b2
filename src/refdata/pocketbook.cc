#include "refdata/pocketbook.h"

#include <cstring>

#include "number/digits.h"
#include "platform/tone.h"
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

Lookup check_pocketbook_list(std::FILE* out, const char* digits, DataError* error) {
  DataFile list;
  if (!open_list(&list, kPocketbookFileName, error)) return Lookup::failed;
  Lookup listed = find_pocketbook_number(&list, digits, error);
  close_data_file(&list);
  if (listed != Lookup::found) return listed;
  std::fputs(kPocketbookAlert, out);
  // The alert is to be seen while the tone sounds.
  std::fflush(out);
  play_alert_tone();
  return Lookup::found;
}

void play_alert_tone() {
  tone_sound(750);
  wait_milliseconds(250);
  tone_sound(500);
  wait_milliseconds(250);
  tone_silence();
}
