/*
 * Plays two tones, each held by the wait that follows it.
 */
#include "report/alert_tone.h"

#include "platform/tone.h"

void play_alert_tone() {
  tone_sound(750);
  wait_milliseconds(250);
  tone_sound(500);
  wait_milliseconds(250);
  tone_silence();
}
