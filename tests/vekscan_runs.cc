/*
 * Builds the exact text vekscan is expected to print, and runs the program as a child process
 * whose streams and signals a test controls. The row builders share one column order with the
 * headers, so a new column has to be added to all of them together. A child is started either on
 * the caller's descriptors or on fresh pipes, with standard error going to a scratch stream. The
 * caller then feeds it, reads its lines, and ends with wait_within, which reaps the child.
 * Descriptors handed back in Running stay the caller's to close.
 */
#include "vekscan_runs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "fixture_data.h"
#include "run_program.h"
#include "scratch_dir.h"

extern "C" char** environ;

const std::string kHeader =
    "line\tinput\tnumber\tverdict\treasons\tarea\tgroup\tserial\tplace\tyears\ttoday\t"
    "possible\tissued_after\tissued_by\n";
const std::string kCsvHeader =
    "line,input,number,verdict,reasons,area,group,serial,place,years,today,possible,issued_after,issued_by\r\n";
const std::string kUsageText =
    "usage: vekscan [-d DIR] [-c COLUMN [--born COLUMN] [--delimiter CHAR] [--keep]]\n"
    "               [-f tsv|csv|jsonl] [-j N] [-q] [-s] [-o FILE] [--only LIST]\n"
    "               [--mask] [--encoding NAME] [--no-header] [FILE...]\n";


std::string tsv(const std::vector<std::string>& columns) {
  std::string row;
  for (std::size_t k = 0; k < columns.size(); ++k) row += (k > 0 ? "\t" : "") + columns[k];
  return row + "\n";
}

// Fourteen columns, as in kHeader. The empty reasons, issued_after and issued_by are still passed,
// since tsv writes a tab for each and the row would otherwise come out short.
std::string valid_123(int line, const std::string& input) {
  return tsv({std::to_string(line), input, "123-45-6789", "valid", "", "123", "45", "6789",
              "New York", "1998-2003", "unknown", "yes", "", ""});
}
std::string malformed(int line, const std::string& input, const std::string& reason) {
  return tsv({std::to_string(line), input, "", "malformed", reason, "", "", "", "", "",
              "malformed", "no", "", ""});
}
std::string csv_malformed(int line, const std::string& input, const std::string& reason) {
  return std::to_string(line) + "," + input + ",,malformed," + reason + ",,,,,,malformed,no,,\r\n";
}
std::string json_malformed(int line, const std::string& input, const std::string& reason) {
  return "{\"line\":" + std::to_string(line) + ",\"input\":\"" + input +
         "\",\"number\":null,\"verdict\":\"malformed\",\"reasons\":[\"" + reason +
         "\"],\"area\":null,\"group\":null,\"serial\":null,\"place\":null,\"years\":null,"
         "\"today\":\"malformed\",\"possible\":false,\"issued_after\":null,\"issued_by\":null}\n";
}

std::string not_utf8_warning(int records) {
  return "vekscan: " + std::to_string(records) + (records == 1 ? " record had" : " records had") +
         " bytes that are not UTF-8, shown as U+FFFD: if the input is Latin-1 or Windows-1252, "
         "use --encoding latin1 or --encoding cp1252\n";
}

std::string error_text(const std::string& text) {
  return testing_windows_vekscan() ? with_cr_lf(text) : text;
}

// Turns "; 51234 records a second" into "; N records a second". Only an unbroken run of digits
// matches; other text is kept.
std::string rate_as_n(const std::string& err) {
  return std::regex_replace(err, std::regex("; [0-9]+ records a second"), "; N records a second");
}

// The scratch directory comes first so that the fixture is written inside it, and it lasts until
// the case has been compared.
void expect_scans(const ScanCase& c) {
  ScratchDir dir;
  write_fixture();
  expect_case(c, vekscan_command(c.args), error_text(c.err));
}

std::string vekscan_header(bool with_file) { return (with_file ? "file\t" : "") + kHeader; }

std::string valid_row(long line, const char* file) {
  return (file != nullptr ? std::string(file) + "\t" : std::string()) +
         valid_123(static_cast<int>(line));
}

Started start_vekscan(const std::vector<std::string>& args, int out_fd, int ignored,
                      const char* stdin_path, int in_fd) {
  Started started{-1, scratch_stream()};
  std::vector<std::string> command = vekscan_command(args);
  std::vector<char*> argv = argv_of(command);
  int err_fd = fileno(started.err);
  pid_t pid = fork();
  if (pid == 0) {
    // Ignored signals stay ignored across exec, so whatever the test runner inherited is reset
    // before the one requested signal is ignored.
    for (int each : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) ::signal(each, SIG_DFL);
    if (ignored != 0) ::signal(ignored, SIG_IGN);
    // The blocked mask survives exec too; a signal left blocked would not reach the program.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    int in = in_fd >= 0 ? in_fd : open(stdin_path != nullptr ? stdin_path : "/dev/null", O_RDONLY);
    // The child leaves by _exit, so it doesn't flush stdio buffers copied from the test. Status 96
    // means its streams could not be set up, 98 that exec failed.
    if (in < 0 || dup2(in, 0) < 0 || dup2(out_fd, 1) < 0 || dup2(err_fd, 2) < 0) _exit(96);
    execvp(argv[0], argv.data());
    _exit(98);
  }
  started.pid = pid;
  return started;
}

// Polls every 2 ms, as waitpid with WNOHANG gives 0 while the child runs. A death by signal is
// reported as a shell does: SIGTERM, 15, gives 143.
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

// Reads "key: value" pairs up to rchar, which counts what read calls returned on any descriptor,
// not on standard input alone.
long long bytes_read_by(int pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  long long value = -1;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return -1;
}

std::vector<std::string> names_here() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

Running start_on_pipes(const std::vector<std::string>& args, int out_fd, const char* in_path) {
  Running run{-1, -1, -1, scratch_stream()};
  // The -1 entries become run.in and run.out when no pipe is made for that side. A given out_fd
  // sits in the write end's place, so the code below treats both cases alike.
  int in[2] = {-1, -1};
  int out[2] = {-1, out_fd};
  // Close-on-exec keeps the child from holding the far ends of its own pipes, where it would never
  // see its input end. The copies dup2 makes on 0 and 1 don't carry the flag.
  if ((in_path == nullptr && pipe2(in, O_CLOEXEC) != 0) ||
      (out_fd < 0 && pipe2(out, O_CLOEXEC) != 0)) {
    return run;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (in_path != nullptr) {
    posix_spawn_file_actions_addopen(&actions, 0, in_path, O_RDONLY, 0);
  } else {
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  }
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, fileno(run.err), 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&defaults, signal);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  // Without these flags the two signal sets above would be ignored.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  std::vector<std::string> command = vekscan_command(args);
  std::vector<char*> argv = argv_of(command);
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ) == 0) run.pid = pid;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // The child has its own copies by now. Keeping the output's write end open here would stop our
  // reads from ever reaching the end. A caller's out_fd is left open.
  if (in_path == nullptr) close(in[0]);
  if (out_fd < 0) close(out[1]);
  run.in = in[1];
  run.out = out[0];
  return run;
}

bool read_lines(int fd, std::string* text, std::size_t lines) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  // Lines already in text count towards the total: with 2 held and 3 asked for, it waits for one
  // more.
  std::size_t seen = static_cast<std::size_t>(std::count(text->begin(), text->end(), '\n'));
  char chunk[65536];
  while (seen < lines) {
    // Waits a second at most, so the deadline is checked even when the program writes nothing.
    pollfd ready{fd, POLLIN, 0};
    if (std::chrono::steady_clock::now() > deadline || text->size() > (256u << 20) ||
        poll(&ready, 1, 1000) < 0) {
      return false;
    }
    if (ready.revents == 0) continue;
    ssize_t got = read(fd, chunk, sizeof chunk);
    // The end of the output is a success even with fewer lines than asked for, so callers must
    // check the text itself.
    if (got <= 0) return true;
    seen += static_cast<std::size_t>(std::count(chunk, chunk + got, '\n'));
    text->append(chunk, static_cast<std::size_t>(got));
  }
  return true;
}

// Needs a text that isn't empty, or the block never fills. SIGPIPE must be ignored in the caller
// for the last write to fail rather than end the process.
void write_endlessly(int fd, const std::string& text) {
  std::string many;
  while (many.size() < 65536) many += text;
  while (write(fd, many.data(), many.size()) > 0) {
  }
}

// Carries on after a short write from the first byte not yet taken, and gives up silently when a
// write fails.
void write_all(int fd, const std::string& bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    ssize_t put = write(fd, bytes.data() + at, bytes.size() - at);
    if (put <= 0) return;
    at += static_cast<std::size_t>(put);
  }
}
