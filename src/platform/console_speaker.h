#pragma once

// Linux's console speaker: KIOCSOUND takes the divisor of the PC interval
// timer's clock that gives a tone of hz hertz (hz > 0).
long console_speaker_divisor(int hz);
