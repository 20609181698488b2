#include "platform/tone.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

// Beep sounds a pitch for a given time and returns when it is over, so the
// tone is played by the wait that follows it.
DWORD pitch_hz = 0;

// The pitches Beep takes.
constexpr DWORD kLowestHz = 37;
constexpr DWORD kHighestHz = 32767;

}  // namespace

void tone_sound(int hz) { pitch_hz = hz > 0 ? static_cast<DWORD>(hz) : 0; }

void tone_silence() { pitch_hz = 0; }

void wait_milliseconds(int ms) {
  if (ms <= 0) return;
  ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(ms);
  if (pitch_hz >= kLowestHz && pitch_hz <= kHighestHz) Beep(pitch_hz, static_cast<DWORD>(ms));
  // Without a speaker or a sound device Beep fails or returns at once: the
  // wait still lasts its time.
  ULONGLONG now = GetTickCount64();
  if (now < end) Sleep(static_cast<DWORD>(end - now));
}
