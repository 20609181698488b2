#include "platform/tone.h"

#include "platform/console_speaker.h"

#include <fcntl.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <thread>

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

long console_speaker_divisor(int hz) { return kTimerClockHz / hz; }

void tone_sound(int hz) {
  if (terminal < 0) open_terminal();
  if (terminal < 0) return;  // no terminal: stay silent
  if (console_speaker && hz > 0 &&
      ioctl(terminal, KIOCSOUND, console_speaker_divisor(hz)) == 0) {
    return;
  }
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

void wait_milliseconds(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
