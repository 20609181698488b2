#include "platform/tone.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <chrono>
#include <thread>
#endif

#if defined(__linux__)
#include <fcntl.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

#if defined(__linux__)

namespace {

// The PC interval timer's input clock; KIOCSOUND takes its divisor.
constexpr long kTimerClockHz = 1193180;

// The controlling terminal while a tone sounds, -1 otherwise.
int terminal = -1;
// True when the terminal is a virtual console that drives the speaker.
bool console_speaker = false;

void open_terminal() {
  terminal = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (terminal < 0) return;
  console_speaker = ioctl(terminal, KIOCSOUND, 0) == 0;
}

}  // namespace

void tone_sound(int hz) {
  if (terminal < 0) open_terminal();
  if (terminal < 0) return;  // no terminal: stay silent
  if (console_speaker && hz > 0 && ioctl(terminal, KIOCSOUND, kTimerClockHz / hz) == 0) return;
  // Not a console: the terminal bell stands in for each tone. A bell that
  // cannot be rung is not worth a message.
  [[maybe_unused]] ssize_t rung = write(terminal, "\a", 1);
}

void tone_silence() {
  if (terminal < 0) return;
  if (console_speaker) ioctl(terminal, KIOCSOUND, 0);
  close(terminal);
  terminal = -1;
  console_speaker = false;
}

#elif defined(_WIN32)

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

#else

void tone_sound(int) {}
void tone_silence() {}

#endif

#if defined(_WIN32)

void wait_milliseconds(int ms) {
  if (ms <= 0) return;
  ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(ms);
  if (pitch_hz >= kLowestHz && pitch_hz <= kHighestHz) Beep(pitch_hz, static_cast<DWORD>(ms));
  // Without a speaker or a sound device Beep fails or returns at once: the
  // wait still lasts its time.
  ULONGLONG now = GetTickCount64();
  if (now < end) Sleep(static_cast<DWORD>(end - now));
}

#else

void wait_milliseconds(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

#endif
