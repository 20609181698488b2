#include "platform/interrupt_keys.h"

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

// Windows has no signal for a broken pipe: the write fails, and says so.
void report_broken_pipe_as_write_error() {}
