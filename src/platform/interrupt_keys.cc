#include "platform/interrupt_keys.h"

#include <csignal>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

// The two keys are taken and dropped. Closing the console window or logging
// off still ends the program, as Windows expects.
BOOL WINAPI keep_running(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? TRUE : FALSE;
}

}  // namespace

void ignore_interrupt_keys() { SetConsoleCtrlHandler(keep_running, TRUE); }

#else

void ignore_interrupt_keys() { std::signal(SIGINT, SIG_IGN); }

#endif

void report_broken_pipe_as_write_error() {
#ifdef SIGPIPE
  std::signal(SIGPIPE, SIG_IGN);
#endif
}
