#include "platform/tone.h"

#include <chrono>
#include <thread>

// A system with no speaker we know how to drive: the alert is silent, and
// still takes its time.
void tone_sound(int) {}
void tone_silence() {}
void wait_milliseconds(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
