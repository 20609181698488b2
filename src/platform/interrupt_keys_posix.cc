/*
 * Ignores each signal for the whole process, not just one thread.
 */
#include "platform/interrupt_keys.h"

#include <csignal>

void ignore_interrupt_keys() { std::signal(SIGINT, SIG_IGN); }

void report_broken_pipe_as_write_error() { std::signal(SIGPIPE, SIG_IGN); }
