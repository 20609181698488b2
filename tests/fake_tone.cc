// Stands in for the platform's tone so that tests can see the alert's sequence.
#include "fake_tone.h"

#include "platform/tone.h"

std::vector<ToneEvent> tone_events;
std::FILE* tone_watched_stream = nullptr;

namespace {

void record(std::string what) {
  long bytes = -1;
  if (tone_watched_stream != nullptr) bytes = std::ftell(tone_watched_stream);
  tone_events.push_back(ToneEvent{std::move(what), bytes});
}

}  // namespace

void tone_sound(int hz) { record("sound " + std::to_string(hz)); }
void tone_silence() { record("silence"); }
void wait_milliseconds(int ms) { record("wait " + std::to_string(ms)); }
