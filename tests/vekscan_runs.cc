#include "vekscan_runs.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "run_program.h"
#include "scratch_dir.h"

std::string vekscan_header(bool with_file) {
  return std::string(with_file ? "file\t" : "") +
         "line\tinput\tnumber\tverdict\treasons\tarea\tgroup\tserial\tplace\tyears\ttoday\t"
         "issued_after\tissued_by\n";
}

std::string valid_row(long line, const char* file) {
  return (file != nullptr ? std::string(file) + "\t" : std::string()) + std::to_string(line) +
         "\t123-45-6789\t123-45-6789\tvalid\t\t123\t45\t6789\tNew York\t1998-2003\tunknown\t\t\n";
}

Started start_vekscan(const std::vector<std::string>& args, int out_fd, int ignored,
                      const char* stdin_path, int in_fd) {
  Started started{-1, scratch_stream()};
  std::vector<std::string> command = vekscan_command(args);
  std::vector<char*> argv = argv_of(command);
  int err_fd = fileno(started.err);
  pid_t pid = fork();
  if (pid == 0) {
    for (int each : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) ::signal(each, SIG_DFL);
    if (ignored != 0) ::signal(ignored, SIG_IGN);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    int in = in_fd >= 0 ? in_fd : open(stdin_path != nullptr ? stdin_path : "/dev/null", O_RDONLY);
    if (in < 0 || dup2(in, 0) < 0 || dup2(out_fd, 1) < 0 || dup2(err_fd, 2) < 0) _exit(96);
    execvp(argv[0], argv.data());
    _exit(98);
  }
  started.pid = pid;
  return started;
}

int wait_within(int pid, double seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

long long bytes_read_by(int pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  long long value = -1;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return -1;
}

std::string read_file_here(const std::string& name) {
  std::FILE* file = std::fopen(name.c_str(), "rb");
  if (file == nullptr) return "<missing>";
  std::string bytes;
  char chunk[4096];
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) {
    bytes.append(chunk, got);
  }
  std::fclose(file);
  return bytes;
}

std::vector<std::string> names_here() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}
