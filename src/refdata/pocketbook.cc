#include "refdata/pocketbook.h"

#include <cstring>

#include "number/digits.h"
#include "platform/tone.h"
#include "refdata/list_file.h"

Lookup check_pocketbook_list(std::FILE* out, const char* digits, DataError* error) {
  bool listed = false;
  bool read = scan_list(kPocketbookFileName, error, [&] {
    // The digits hold no NUL, so a line shorter than nine characters
    // differs from them at its NUL: nine bytes compared give strncmp's answer.
    listed = std::memcmp(list_line, digits, kNumberDigits) == 0;
    return listed;
  });
  if (!read) return Lookup::failed;
  if (!listed) return Lookup::not_found;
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
