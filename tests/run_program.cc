/*
 * Builds command lines for the programs under test, runs them as child processes and collects what
 * they write and how they end. A command goes from program_command through spawn_command to a
 * wait, and status_of turns the raw wait status into one number. Children write straight into
 * temporary files that are read back after the wait, so no pipe can fill up and block them. The
 * copy that vek_program makes is shared by the whole process and removed at its exit.
 */
#include "run_program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include "scratch_dir.h"

extern char** environ;

std::vector<char*> argv_of(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  // The pointers refer to the strings' own storage, so command must stay alive and unchanged until
  // the program has been started.
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  return argv;
}

namespace {

std::filesystem::path program_copy_dir;

void remove_program_copy() {
  // With an error_code a failure is dropped; an exception leaving an exit handler would terminate
  // the process.
  std::error_code ignored;
  std::filesystem::remove_all(program_copy_dir, ignored);
}

}  // namespace

const char* program_under_test() {
  const char* named = std::getenv("VEK_TEST_PROGRAM");
  return named != nullptr && named[0] != '\0' ? named : VEK_PROGRAM;
}

const std::string& vek_program() {
  // The lambda runs on the first call; later calls return the same path, even if the environment
  // has changed since.
  static const std::string program = [] {
    std::string dir = (std::filesystem::temp_directory_path() / "vek-e2e-XXXXXX").string();
    // mkdtemp replaces the six X in place, hence the writable buffer. If it fails, the original is
    // run where it stands and no exit handler is registered.
    if (mkdtemp(dir.data()) == nullptr) return std::string(program_under_test());
    program_copy_dir = dir;
    std::atexit(remove_program_copy);
    // Others may run it too: one test runs it as nobody.
    chmod(dir.c_str(), 0755);
    std::filesystem::path original = program_under_test();
    std::filesystem::path copy = program_copy_dir / "bin" / original.filename();
    std::filesystem::create_directory(copy.parent_path());
    // The umask can narrow the mode create_directory gives, so this level is opened up as well.
    chmod(copy.parent_path().c_str(), 0755);
    std::filesystem::copy_file(original, copy);
    return copy.string();
  }();
  return program;
}

const char* vekscan_under_test() {
  const char* named = std::getenv("VEKSCAN_TEST_PROGRAM");
  return named != nullptr && named[0] != '\0' ? named : VEKSCAN_PROGRAM;
}

bool testing_windows_vekscan() {
  return std::filesystem::path(vekscan_under_test()).extension() == ".exe";
}

std::vector<std::string> vekscan_command(const std::vector<std::string>& args) {
  return program_command(vekscan_under_test(), args);
}

bool testing_windows_program() {
  return std::filesystem::path(program_under_test()).extension() == ".exe";
}

std::string with_cr_lf(const std::string& text) {
  std::string crlf;
  for (char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return crlf;
}

std::string console_text(const std::string& text) {
  return testing_windows_program() ? with_cr_lf(text) : text;
}

std::string path_as_named(const std::string& path) {
  if (!testing_windows_program()) return path;
  std::string named = "Z:" + path;
  for (char& c : named) {
    if (c == '/') c = '\\';
  }
  return named;
}

std::vector<std::string> vek_command(const std::vector<std::string>& args) {
  return program_command(vek_program(), args);
}

std::vector<std::string> program_command(const std::string& program,
                                         const std::vector<std::string>& args) {
  std::vector<std::string> command;
  if (const char* launcher = std::getenv("VEK_TEST_LAUNCHER")) {
    std::istringstream words(launcher);
    // Split at white space with no quoting, so a word cannot contain a space; an empty variable
    // adds no words.
    for (std::string word; words >> word;) command.push_back(word);
  }
  command.push_back(program);
  command.insert(command.end(), args.begin(), args.end());
  return command;
}

int spawn_vek(const std::vector<std::string>& args, int out_fd, int err_fd) {
  return spawn_command(vek_command(args), out_fd, err_fd);
}

int spawn_command(const std::vector<std::string>& command, int out_fd, int err_fd,
                  const char* stdin_path, bool own_session) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, stdin_path != nullptr ? stdin_path : "/dev/null",
                                   O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
  posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  // An ignored signal stays ignored across exec, and a blocked one stays blocked, so both are
  // reset here. The two sets take effect only through the flags given below.
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  // The session is made before standard input is opened: a terminal opened
  // then becomes the session's controlling terminal.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK |
                                      (own_session ? POSIX_SPAWN_SETSID : 0));
  std::vector<char*> argv = argv_of(command);
  pid_t pid = -1;
  // A name without a slash is looked up on PATH, as a launcher such as wine needs. After a failure
  // the value of pid is unspecified, so it is set back to -1, which wait_vek recognises.
  if (posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ) != 0) {
    ADD_FAILURE() << "cannot start " << argv[0];
    pid = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  return pid;
}

namespace {

int status_of(int status) {
  // A child killed by SIGKILL, signal 9, gives 137; one that exits with 3 gives 3.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

}  // namespace

int wait_vek(int pid) {
  int status = 0;
  // The sign is tested first because waitpid(-1) would reap any child. A real status is never
  // negative, so -1 cannot be mistaken for one.
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return status_of(status);
}

RunResult run_command_within(const std::vector<std::string>& command, int seconds) {
  std::FILE* out = scratch_stream();
  std::FILE* err = scratch_stream();
  RunResult result;
  int pid = spawn_command(command, fileno(out), fileno(err));
  result.status = -1;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (pid >= 0) {
    int status = 0;
    // Gives 0 while the child runs. It is asked before the deadline is looked at, so a program
    // found to have ended is not reported as late.
    pid_t got = waitpid(pid, &status, WNOHANG);
    if (got == pid) {
      result.status = status_of(status);
      break;
    }
    if (got < 0) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      ADD_FAILURE() << command[0] << " still running after " << seconds << " s: killed";
      kill(pid, SIGKILL);
      // Reaps the killed child, so that it has stopped writing before its files are read. The
      // status is then normally 137.
      waitpid(pid, &status, 0);
      result.status = status_of(status);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  result.out = stream_contents(out);
  result.err = stream_contents(err);
  return result;
}

RunResult run_vek(const std::vector<std::string>& args, const char* stdout_path) {
  return run_command(vek_command(args), stdout_path);
}

RunResult run_command(const std::vector<std::string>& command, const char* stdout_path,
                      const char* stdin_path) {
  std::FILE* out = scratch_stream();
  std::FILE* err = scratch_stream();
  int out_fd = fileno(out);
  int path_fd = -1;
  // Opened without O_CREAT, so the path must exist. What the program writes there does not come
  // back in result.out.
  if (stdout_path != nullptr) out_fd = path_fd = open(stdout_path, O_WRONLY);
  RunResult result;
  result.status = wait_vek(spawn_command(command, out_fd, fileno(err), stdin_path));
  if (path_fd >= 0) close(path_fd);
  result.out = stream_contents(out);
  result.err = stream_contents(err);
  return result;
}


std::vector<RunResult> run_vek_many(const std::vector<std::vector<std::string>>& arg_lists) {
  // A few lines each: they fit in the files, and the runs need no reader.
  const std::size_t at_once = std::max(2u, std::thread::hardware_concurrency());
  std::vector<RunResult> results(arg_lists.size());
  for (std::size_t start = 0; start < arg_lists.size(); start += at_once) {
    std::size_t end = std::min(arg_lists.size(), start + at_once);
    struct Running {
      std::FILE* out;
      std::FILE* err;
      int pid;
    };
    std::vector<Running> running;
    for (std::size_t k = start; k < end; ++k) {
      std::FILE* out = scratch_stream();
      std::FILE* err = scratch_stream();
      running.push_back({out, err, spawn_vek(arg_lists[k], fileno(out), fileno(err))});
    }
    // The batch runs on while one member is waited for, but the next batch starts only after this
    // loop. Indexing by k keeps the order of arg_lists.
    for (std::size_t k = start; k < end; ++k) {
      Running& run = running[k - start];
      results[k].status = wait_vek(run.pid);
      results[k].out = stream_contents(run.out);
      results[k].err = stream_contents(run.err);
    }
  }
  return results;
}
