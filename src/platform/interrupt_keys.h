#pragma once

// From here to the end of the run, Ctrl-C and Ctrl-Break (SIGINT on a
// terminal) no longer end the program.
void ignore_interrupt_keys();

// A write to a closed pipe then fails with an error the program reports,
// instead of killing it silently.
void report_broken_pipe_as_write_error();
