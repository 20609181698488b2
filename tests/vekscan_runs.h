#pragma once

// What the tests of vekscan's signals and of its -o FILE share: vekscan
// started with its signals as a test wants them, and the scratch
// directory's files.

#include <cstdio>
#include <string>
#include <vector>

// The header and the row of a valid line of the fixture, with the FILE's
// name first when file is given.
std::string vekscan_header(bool with_file = false);
std::string valid_row(long line, const char* file = nullptr);

struct Started {
  int pid;
  std::FILE* err;  // its standard error
};

// Starts vekscan with args, standard input stdin_path (/dev/null unless
// given), standard output out_fd; SIGINT, SIGTERM, SIGHUP and SIGPIPE at
// their defaults, but ignored the signal ignored (0: none), as nohup or a
// shell's background job would have it.
Started start_vekscan(const std::vector<std::string>& args, int out_fd, int ignored = 0,
                      const char* stdin_path = nullptr, int in_fd = -1);

// Its status, as RunResult has it; -1, and the program killed, when it is
// still running after seconds.
int wait_within(int pid, double seconds);

// The bytes of input the program has read so far (its rchar); -1 once it is gone.
long long bytes_read_by(int pid);

// The file's bytes, or "<missing>".
std::string read_file_here(const std::string& name);

// The names in the current directory, sorted.
std::vector<std::string> names_here();
