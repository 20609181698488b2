#include "platform/stop_signals.h"

#include <cerrno>
#include <csignal>

#include <atomic>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

std::atomic<int> noted{0};

// Called on a thread of its own. Closing the console window or logging off
// still ends the program, as Windows expects.
BOOL WINAPI note(DWORD event) {
  int signal = event == CTRL_C_EVENT ? SIGINT : event == CTRL_BREAK_EVENT ? SIGBREAK : 0;
  if (signal == 0) return FALSE;
  int none = 0;
  noted.compare_exchange_strong(none, signal);
  return TRUE;
}

}  // namespace

void catch_stop_signals() { SetConsoleCtrlHandler(note, TRUE); }

// A read of the console returns on Ctrl-C; one of a pipe waits for its input.
std::size_t read_input(std::FILE* stream, unsigned char* buf, std::size_t size, int* error) {
  if (noted.load() != 0) {
    *error = EINTR;
    return 0;
  }
  errno = 0;
  std::size_t got = std::fread(buf, 1, size, stream);
  if (got == 0 && noted.load() != 0) {
    *error = EINTR;
  } else if (got == 0 && std::ferror(stream)) {
    *error = errno != 0 ? errno : EIO;
  }
  return got;
}

// No open waits here for a pipe's writer.
std::FILE* open_input_file(const char* path) { return std::fopen(path, "rb"); }

int stop_signal() { return noted.load(); }

int take_stop_signal() { return noted.load(); }

void let_stop_signals_in() {}

const char* signal_name(int signal) { return signal == SIGINT ? "SIGINT" : "SIGBREAK"; }
