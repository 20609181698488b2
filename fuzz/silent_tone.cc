// The alert's tone and waits cost nothing while fuzzing.
#include "platform/tone.h"

void tone_sound(int) {}
void tone_silence() {}
void wait_milliseconds(int) {}
