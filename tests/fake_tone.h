#pragma once

#include <cstdio>
#include <string>
#include <vector>

// What the alert asked of the platform, in order, e.g. "sound 750" or
// "wait 250", each with how many bytes the watched stream held at the time.
struct ToneEvent {
  std::string what;
  long output_bytes;
  bool operator==(const ToneEvent&) const = default;
};

extern std::vector<ToneEvent> tone_events;
extern std::FILE* tone_watched_stream;
