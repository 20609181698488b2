// vekscan stopped by SIGINT, SIGTERM or SIGHUP while it reads regular
// files, whose reads never wait, or pipes: the run ends at once with whole
// rows, one line on standard error and status 128 + the signal, and -o's
// FILE is as it was.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "e2e_fixture.h"
#include "run_program.h"
#include "scratch_dir.h"
#include "vekscan_runs.h"

namespace {

struct StopSignal {
  int signal;
  const char* name;
};
const StopSignal kStopSignals[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};

// A signal ends the run within this, well over what it takes.
constexpr double kPromptly = 2.0;

// One FILE of kLines valid lines, given kTimes: more input than any run
// reads before the signal, on little disk.
constexpr long kLines = 200000;
constexpr int kTimes = 400;

std::vector<std::string> big_input_args(std::vector<std::string> args) {
  std::string lines;
  for (long k = 0; k < kLines; ++k) lines += "123-45-6789\n";
  write_file("big", lines);
  for (int k = 0; k < kTimes; ++k) args.push_back("big");
  return args;
}

// Takes the rows on fd to its end, then checks them: *whole is false once
// one is not the row expected, or the last is cut short; *count is how many
// came. They are checked only once all have come, so that a run's end is
// never held up by a slow check of its rows (under the sanitizers): after
// a signal vekscan still writes the rows of the blocks it has read.
void check_rows(int fd, bool* whole, long* count) {
  std::string rows;
  char chunk[65536];
  for (ssize_t got; (got = read(fd, chunk, sizeof chunk)) > 0;) {
    rows.append(chunk, static_cast<std::size_t>(got));
  }
  std::string expected = vekscan_header(true);
  *whole = true;
  *count = -1;  // the header first
  std::size_t start = 0;
  for (std::size_t end; (end = rows.find('\n', start)) != std::string::npos; start = end + 1) {
    if (*whole && rows.compare(start, end + 1 - start, expected) != 0) *whole = false;
    ++*count;
    expected = valid_row(*count % kLines + 1, "big");
  }
  if (start != rows.size()) *whole = false;
}

enum class Rows { to_null, to_pipe, to_file };

struct StopCase {
  const char* name;
  std::vector<std::string> args;
  Rows rows;
};

// Waits until the run has read what is in more than its first FILE.
bool wait_until_reading(int pid) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (std::chrono::steady_clock::now() < deadline) {
    long long got = bytes_read_by(pid);
    if (got < 0) return false;
    if (got > 12 * kLines) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

TEST(VekscanSignals, StopARunOnRegularFilesAtOnce) {
  if (testing_windows_vekscan()) GTEST_SKIP() << "no POSIX signals for a Windows program";
  ScratchDir dir;
  write_fixture();
  write_file("out", "old rows\n");
  const StopCase cases[] = {
      {"-j 1, rows to /dev/null", {"-j", "1"}, Rows::to_null},
      {"the default -j, rows to /dev/null", {}, Rows::to_null},
      {"-j 1, rows to a pipe", {"-j", "1"}, Rows::to_pipe},
      {"-j 8, rows to a pipe", {"-j", "8"}, Rows::to_pipe},
      // --only: FILE's new rows stay few.
      {"-j 1, -o FILE", {"-j", "1", "-o", "out", "--only", "malformed"}, Rows::to_file},
      {"the default -j, -o FILE", {"-o", "out", "--only", "malformed"}, Rows::to_file},
  };
  for (const StopCase& c : cases) {
    std::vector<std::string> args = big_input_args(c.args);
    const std::vector<std::string> before = names_here();
    for (const StopSignal& stop : kStopSignals) {
      const std::string what = std::string(c.name) + ", " + stop.name;
      int pipe_fds[2] = {-1, -1};
      int out = -1;
      if (c.rows == Rows::to_pipe) {
        ASSERT_EQ(pipe2(pipe_fds, O_CLOEXEC), 0);
        out = pipe_fds[1];
      } else {
        out = open("/dev/null", O_WRONLY | O_CLOEXEC);
      }
      Started run = start_vekscan(args, out);
      close(out);
      ASSERT_GE(run.pid, 0);
      bool whole = true;
      long rows = 0;
      std::thread reader;
      if (c.rows == Rows::to_pipe) reader = std::thread(check_rows, pipe_fds[0], &whole, &rows);
      EXPECT_TRUE(wait_until_reading(run.pid)) << what;
      kill(run.pid, stop.signal);
      EXPECT_EQ(wait_within(run.pid, kPromptly), 128 + stop.signal) << what;
      EXPECT_EQ(stream_contents(run.err), std::string("vekscan: interrupted by ") + stop.name + "\n")
          << what;
      if (c.rows == Rows::to_pipe) {
        reader.join();
        close(pipe_fds[0]);
        EXPECT_TRUE(whole) << what << ": a row not whole, or not the line's, in " << rows;
        EXPECT_GT(rows, 0) << what;
        EXPECT_LT(rows, kLines * kTimes) << what;
      }
      EXPECT_EQ(read_file_here("out"), "old rows\n") << what;
      EXPECT_EQ(names_here(), before) << what;
    }
  }
}

// A signal in the first moments of a run, before it has read anything or
// while it opens its data and FILE, ends it as promptly: it is never lost,
// nor waits for the end of the input.
TEST(VekscanSignals, ASignalAtTheStartIsNotLost) {
  if (testing_windows_vekscan()) GTEST_SKIP() << "no POSIX signals for a Windows program";
  ScratchDir dir;
  write_fixture();
  write_file("out", "old rows\n");
  const std::vector<std::string> arg_lists[] = {{"-j", "1"}, {}};
  for (const std::vector<std::string>& listed : arg_lists) {
    std::vector<std::string> args = listed;
    for (const char* arg : {"-o", "out", "--only", "malformed"}) args.push_back(arg);
    args = big_input_args(args);
    const std::vector<std::string> before = names_here();
    for (int after_us : {0, 200, 1000, 3000, 10000, 30000}) {
      for (const StopSignal& stop : kStopSignals) {
        const std::string what = std::string(listed.empty() ? "default -j" : "-j 1") + ", " +
                                 stop.name + " after " + std::to_string(after_us) + " us";
        int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        Started run = start_vekscan(args, null);
        close(null);
        ASSERT_GE(run.pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(after_us));
        kill(run.pid, stop.signal);
        // Before its handler is set, the signal ends it as it ends any program.
        EXPECT_EQ(wait_within(run.pid, kPromptly), 128 + stop.signal) << what;
        std::string err = stream_contents(run.err);
        EXPECT_TRUE(err.empty() || err == std::string("vekscan: interrupted by ") + stop.name + "\n")
            << what << ": " << err;
        EXPECT_EQ(read_file_here("out"), "old rows\n") << what;
        EXPECT_EQ(names_here(), before) << what;
      }
    }
  }
}

// True once the program has path open; false when that takes seconds.
bool has_open(int pid, const std::string& path, double seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  const std::filesystem::path wanted = std::filesystem::absolute(path);
  const std::filesystem::path fds = "/proc/" + std::to_string(pid) + "/fd";
  while (std::chrono::steady_clock::now() < deadline) {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(fds, ignored)) {
      if (std::filesystem::read_symlink(entry.path(), ignored) == wanted) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

struct FifoCase {
  const char* name;
  std::vector<std::string> args;
  std::string rows;
};

// A FILE that is a FIFO no one writes to yet: the run waits for its writer
// until a signal stops it, with the rows of the FILEs before it.
TEST(VekscanSignals, StopARunWaitingForAFifosWriter) {
  if (testing_windows_vekscan()) GTEST_SKIP() << "no POSIX signals for a Windows program";
  ScratchDir dir;
  write_fixture();
  write_file("a", "123-45-6789\n");
  ASSERT_EQ(mkfifo("fifo", 0644), 0);
  const FifoCase cases[] = {
      {"alone", {"fifo"}, vekscan_header()},
      {"after a regular file, at -j 1", {"-j", "1", "a", "fifo"},
       vekscan_header(true) + valid_row(1, "a")},
      {"with -c", {"-c", "1", "--no-header", "fifo"}, ""},
  };
  for (const FifoCase& c : cases) {
    for (const StopSignal& stop : kStopSignals) {
      const std::string what = std::string(c.name) + ", " + stop.name;
      int out[2];
      ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
      Started run = start_vekscan(c.args, out[1]);
      close(out[1]);
      ASSERT_GE(run.pid, 0);
      EXPECT_TRUE(has_open(run.pid, "fifo", 2)) << what;
      kill(run.pid, stop.signal);
      EXPECT_EQ(wait_within(run.pid, kPromptly), 128 + stop.signal) << what;
      EXPECT_EQ(stream_contents(run.err), std::string("vekscan: interrupted by ") + stop.name + "\n")
          << what;
      std::string rows;
      char chunk[4096];
      for (ssize_t got; (got = read(out[0], chunk, sizeof chunk)) > 0;) {
        rows.append(chunk, static_cast<std::size_t>(got));
      }
      close(out[0]);
      EXPECT_EQ(rows, c.rows) << what;
    }
  }
}

struct IgnoredCase {
  const char* name;
  int signal;
};

// A signal ignored when vekscan started (nohup, a shell's background job)
// stays ignored: the run goes on to the end of its input.
TEST(VekscanSignals, ASignalIgnoredFromTheStartStaysIgnored) {
  if (testing_windows_vekscan()) GTEST_SKIP() << "no POSIX signals for a Windows program";
  ScratchDir dir;
  write_fixture();
  const IgnoredCase cases[] = {
      {"SIGHUP under nohup", SIGHUP},
      {"SIGINT in a background job", SIGINT},
      {"SIGTERM ignored", SIGTERM},
  };
  // Our write to a run that stopped fails instead.
  auto before = std::signal(SIGPIPE, SIG_IGN);
  for (const IgnoredCase& c : cases) {
    int in[2];
    int out[2];
    ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    Started run = start_vekscan({"-j", "2"}, out[1], c.signal, nullptr, in[0]);
    close(in[0]);
    close(out[1]);
    ASSERT_GE(run.pid, 0);
    // The header is written once the run has begun: its signals are set.
    std::string rows;
    char chunk[4096];
    while (rows.find('\n') == std::string::npos) {
      ssize_t got = read(out[0], chunk, sizeof chunk);
      if (got <= 0) break;
      rows.append(chunk, static_cast<std::size_t>(got));
    }
    kill(run.pid, c.signal);
    const std::string line = "123-45-6789\n";
    EXPECT_EQ(write(in[1], line.data(), line.size()), static_cast<ssize_t>(line.size())) << c.name;
    close(in[1]);
    for (ssize_t got; (got = read(out[0], chunk, sizeof chunk)) > 0;) {
      rows.append(chunk, static_cast<std::size_t>(got));
    }
    close(out[0]);
    EXPECT_EQ(wait_within(run.pid, 60), 0) << c.name;
    EXPECT_EQ(rows, vekscan_header() + valid_row(1)) << c.name;
    EXPECT_EQ(stream_contents(run.err), "") << c.name;
  }
  std::signal(SIGPIPE, before);
}

// Stopped while it waits for more input, vekscan writes the row of every
// line it has read whole, none for the line cut off, and tells which signal.
TEST(VekscanSignals, StopsOnASignalWhileWaitingForInput) {
  if (testing_windows_vekscan()) GTEST_SKIP() << "no POSIX signals for a Windows program";
  ScratchDir dir;
  write_fixture();
  // More than a block, then the start of a line.
  const int lines = 20000;
  std::string input;
  std::string rows = kHeader;
  std::string csv_rows = kHeader;  // the first line is the header
  for (int k = 1; k <= lines; ++k) {
    input += "123-45-6789\n";
    rows += valid_123(k);
    if (k > 1) csv_rows += valid_123(k);
  }
  input += "123-45";
  const std::vector<std::string> arg_lists[] = {{"-j", "1"}, {"-j", "4"}, {"-c", "1"}};
  for (const StopSignal& stop : kStopSignals) {
    for (const std::vector<std::string>& args : arg_lists) {
      Running run = start_on_pipes(args);
      ASSERT_GE(run.pid, 0);
      std::string out;
      std::thread reader([&] { read_lines(run.out, &out); });
      write_all(run.in, input);
      // Once vekscan has read all of it, it waits for the rest.
      auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
      for (int unread = 1; unread > 0 && std::chrono::steady_clock::now() < deadline;) {
        if (ioctl(run.in, FIONREAD, &unread) != 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      kill(run.pid, stop.signal);
      EXPECT_EQ(wait_within(run.pid, 60), 128 + stop.signal) << stop.name;
      reader.join();
      EXPECT_TRUE(out == (args[0] == "-c" ? csv_rows : rows)) << stop.name << " " << args[0] << args[1] << ": " << out.size()
                               << " bytes";
      EXPECT_EQ(stream_contents(run.err), std::string("vekscan: interrupted by ") + stop.name + "\n");
      close(run.in);
      close(run.out);
    }
  }
}

// Stopped by a signal while its FILE is being written, a run with -o leaves
// FILE as it was and no other file.
TEST(VekscanSignals, OutputFileOfAStoppedRun) {
  if (testing_windows_vekscan()) GTEST_SKIP() << "no POSIX signals for a Windows program";
  ScratchDir dir;
  write_fixture();
  write_file("out", "old rows\n");
  std::string input;
  for (int k = 0; k < 20000; ++k) input += "123-45-6789\n";
  const std::vector<std::string> before = names_here();
  for (const StopSignal& stop : kStopSignals) {
    Running run = start_on_pipes({"-o", "out", "-j", "2"});
    ASSERT_GE(run.pid, 0);
    write_all(run.in, input);
    // Once it has read all of it, and written rows to its new file, it waits.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (int unread = 1; std::chrono::steady_clock::now() < deadline;) {
      if (ioctl(run.in, FIONREAD, &unread) != 0) break;
      if (unread == 0 && names_here().size() > before.size()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(names_here().size(), before.size() + 1) << stop.name;
    kill(run.pid, stop.signal);
    EXPECT_EQ(wait_within(run.pid, 60), 128 + stop.signal) << stop.name;
    EXPECT_EQ(stream_contents(run.err), std::string("vekscan: interrupted by ") + stop.name + "\n");
    EXPECT_EQ(read_file_here("out"), "old rows\n") << stop.name;
    EXPECT_EQ(names_here(), before) << stop.name;
    close(run.in);
    close(run.out);
  }
}

// Stopped in the middle of endless input, it ends with a whole row.
TEST(VekscanSignals, StopsOnASignalInEndlessInput) {
  if (testing_windows_vekscan()) GTEST_SKIP() << "no POSIX signals for a Windows program";
  ScratchDir dir;
  write_fixture();
  // Our writes to a pipe that vekscan has left fail instead.
  auto before = std::signal(SIGPIPE, SIG_IGN);
  for (const StopSignal& stop : kStopSignals) {
    Running run = start_on_pipes({});
    ASSERT_GE(run.pid, 0);
    std::thread feeder(write_endlessly, run.in, "123-45-6789\n");
    std::string out;
    EXPECT_TRUE(read_lines(run.out, &out, 2)) << stop.name;
    kill(run.pid, stop.signal);
    bool ended = read_lines(run.out, &out);
    EXPECT_TRUE(ended) << stop.name;
    if (!ended) kill(run.pid, SIGKILL);
    EXPECT_EQ(wait_within(run.pid, 60), 128 + stop.signal) << stop.name;
    close(run.out);
    feeder.join();
    close(run.in);
    std::size_t count = static_cast<std::size_t>(std::count(out.begin(), out.end(), '\n'));
    std::string rows = kHeader;
    for (std::size_t k = 1; k < count; ++k) rows += valid_123(static_cast<int>(k));
    EXPECT_TRUE(out == rows) << stop.name << ": " << count << " lines, the last "
                             << out.substr(out.rfind('\n', out.size() - 2) + 1);
    EXPECT_EQ(stream_contents(run.err), std::string("vekscan: interrupted by ") + stop.name + "\n");
  }
  std::signal(SIGPIPE, before);
}

}  // namespace
