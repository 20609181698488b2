#pragma once

#include <cstddef>
#include <cstdio>

// From here on SIGINT, SIGTERM and SIGHUP (on Windows, Ctrl-C and
// Ctrl-Break) no longer end the program at once: the first is noted, a
// read_input waiting for input returns, and the next one sees it, whatever
// is read: what was read before it is all used. Called before the program starts a
// thread; its threads share the arrangement. A signal ignored when the
// program started stays ignored.
void catch_stop_signals();

// Reads up to size bytes of stream into buf, with one read of the system
// where it can; returns how many came. 0 at the end of the input; on a read
// error, with *error its errno; and once a stop signal is noted, with
// *error EINTR.
std::size_t read_input(std::FILE* stream, unsigned char* buf, std::size_t size, int* error);

// Opens path for reading in binary mode, as fopen(path, "rb") does, but
// without waiting: a FIFO's wait for its writer is then read_input's, which
// a stop signal ends. nullptr, with errno set, when it cannot.
std::FILE* open_input_file(const char* path);

// The stop signal noted first, or 0.
int stop_signal();

// The same, a stop signal that came while no read was waiting noted first:
// for a look before any input is read.
int take_stop_signal();

// Lets in at once a stop signal that came while no read was waiting: for
// the end of a run, when nothing is left to read.
void let_stop_signals_in();

// The signal's name: "SIGINT".
const char* signal_name(int signal);
