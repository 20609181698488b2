#pragma once

#include <string>
#include <vector>

// How a run of the program ended and what it wrote.
struct RunResult {
  std::string out;
  std::string err;
  int status;  // exit status, or 128 + the signal that ended it
};

// The program under test: the one VEK_TEST_PROGRAM names (vek.exe, say, run
// with VEK_TEST_LAUNCHER=wine), else the one built with the tests.
const char* program_under_test();

// The program as the tests run it: a copy, under its own file name, in a
// directory of its own, with no data beside it and no share/vek near it, so
// that the program finds only the data a test puts in place.
const std::string& vek_program();

// True when the program under test is a Windows program (its name ends in
// .exe): its console writes each line feed as CR LF, it names paths the
// Windows way, and its reasons are what Windows' C library says.
bool testing_windows_program();

// text with each line feed written CR LF, as a Windows console writes it.
std::string with_cr_lf(const std::string& text);

// text as the program's console writes it.
std::string console_text(const std::string& text);

// An absolute path as the program names it. Wine shows the root of the
// file system as drive Z:.
std::string path_as_named(const std::string& path);

// The command line that runs program with args. When the environment names a
// VEK_TEST_LAUNCHER (a memory checker, say), its words come first.
std::vector<std::string> program_command(const std::string& program,
                                         const std::vector<std::string>& args);
std::vector<std::string> vek_command(const std::vector<std::string>& args);

// The command as exec wants it: pointers into command, then a null pointer.
std::vector<char*> argv_of(const std::vector<std::string>& command);

// Runs the built program with args in the current directory, standard input
// empty, and SIGINT and SIGPIPE at their defaults, as from a plain shell.
// stdout_path, when given, is opened as its standard output instead.
RunResult run_vek(const std::vector<std::string>& args, const char* stdout_path = nullptr);

// As run_command, but a program still running after seconds (one that waits
// on a FIFO, say) is killed and the test fails: it never hangs the test.
RunResult run_command_within(const std::vector<std::string>& command, int seconds);

// Runs the program once for each list of arguments, several at a time;
// the results in the same order.
std::vector<RunResult> run_vek_many(const std::vector<std::vector<std::string>>& arg_lists);

// Runs a command as run_vek runs the program; stdin_path, when given, is
// opened as its standard input instead of an empty one.
RunResult run_command(const std::vector<std::string>& command, const char* stdout_path = nullptr,
                      const char* stdin_path = nullptr);

// vekscan as the tests run it: the one VEKSCAN_TEST_PROGRAM names, else the
// one built with the tests, with the VEK_TEST_LAUNCHER's words first.
const char* vekscan_under_test();
bool testing_windows_vekscan();
std::vector<std::string> vekscan_command(const std::vector<std::string>& args);

// Starts the program as run_vek does, with the given standard output and
// standard error; returns its pid.
int spawn_vek(const std::vector<std::string>& args, int out_fd, int err_fd);

// own_session: in a session of its own, whose controlling terminal is
// stdin_path when that is a terminal.
int spawn_command(const std::vector<std::string>& command, int out_fd, int err_fd,
                  const char* stdin_path = nullptr, bool own_session = false);

// Waits for the program; returns its status as RunResult::status does.
int wait_vek(int pid);
