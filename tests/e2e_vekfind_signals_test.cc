// vekfind stopped by a signal while it reads large regular files or a pipe
// that never ends: status 128 + the signal, one line on standard error, and
// neither -o's FILE nor a temporary file left, nor a redacted copy but the
// whole ones of FILEs read to their end before the signal.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "run_program.h"
#include "scratch_dir.h"

namespace {

const std::string kData = VEK_SOURCE_DIR "/data";

std::string err_of(std::FILE* err) {
  std::string text;
  std::rewind(err);
  char chunk[4096];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, err)) > 0;) text.append(chunk, n);
  return text;
}

// What is in the current directory besides the inputs.
std::vector<std::string> left_over() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    std::string name = entry.path().filename().string();
    if (name != "big" && name != "fifo" && name != "big.r") names.push_back(name);
  }
  return names;
}

struct SignalCase {
  const char* name;
  std::vector<std::string> args;
  bool pipe;  // standard input a FIFO that no one writes to, else many big files
  int signal;
  const char* signal_name;
};

TEST(VekfindSignals, EndsTheRunAndLeavesNoFile) {
  const SignalCase cases[] = {
      {"rows into -o, big files, SIGINT", {"-o", "out"}, false, SIGINT, "SIGINT"},
      {"copies beside big files, SIGTERM", {"--redact", "--suffix", ".r"}, false, SIGTERM, "SIGTERM"},
      {"rows, big files, SIGHUP", {"-o", "out", "-f", "jsonl"}, false, SIGHUP, "SIGHUP"},
      {"rows into -o, a pipe, SIGINT", {"-o", "out"}, true, SIGINT, "SIGINT"},
      {"a redacted copy, a pipe, SIGTERM", {"--redact", "-o", "out"}, true, SIGTERM, "SIGTERM"},
  };
  for (const SignalCase& c : cases) {
    ScratchDir dir;
    std::vector<std::string> args = {"-d", kData};
    args.insert(args.end(), c.args.begin(), c.args.end());
    if (c.pipe) {
      ASSERT_EQ(mkfifo("fifo", 0600), 0);
    } else {
      // 4 MB, a number in one line of 1000; named 300 times, in the page cache.
      std::string lines;
      for (int k = 0; k < 100000; ++k) {
        lines += k % 1000 == 0 ? "ssn 001-01-0002 here, and some more words\n"
                               : "2026-12-01 09:14:02 INFO request id=4411 bytes=1234\n";
      }
      write_file("big", lines);
      for (int k = 0; k < 300; ++k) args.push_back("big");
    }
    // A writer that keeps the FIFO open and sends nothing, there before the
    // program opens it: its open then never waits.
    int writer = c.pipe ? open("fifo", O_RDWR | O_NONBLOCK) : -1;
    std::FILE* err = scratch_stream();
    std::FILE* out = scratch_stream();
    int pid = spawn_command(program_command(VEKFIND_PROGRAM, args), fileno(out), fileno(err),
                            c.pipe ? "fifo" : nullptr);
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(c.pipe ? 300 : 150));
    auto sent = std::chrono::steady_clock::now();
    kill(pid, c.signal);
    int status = wait_vek(pid);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
    if (writer >= 0) close(writer);
    EXPECT_EQ(status, 128 + c.signal) << c.name;
    EXPECT_LT(seconds, 2.0) << c.name;
    EXPECT_EQ(err_of(err), std::string("vekfind: interrupted by ") + c.signal_name + "\n") << c.name;
    EXPECT_EQ(left_over(), std::vector<std::string>{}) << c.name;
    // A FILE read to its end before the signal has its copy, whole.
    if (std::filesystem::exists("big.r")) {
      std::string want = read_file_here("big");
      for (std::size_t at; (at = want.find("001-01-0002")) != std::string::npos;) {
        want.replace(at, 11, "***-**-0002");
      }
      EXPECT_TRUE(read_file_here("big.r") == want) << c.name;
    }
    std::fclose(err);
    std::fclose(out);
  }
}

// -j on big regular files, rows from parts at once: whole rows only, and
// -o's FILE not made.
TEST(VekfindSignals, EndsPartsAtOnceWithWholeRows) {
  const SignalCase cases[] = {
      {"-j 4 rows into -o, SIGINT", {"-j", "4", "-o", "out"}, false, SIGINT, "SIGINT"},
      {"-j 3 rows, SIGTERM", {"-j", "3", "--only", "all,score=any"}, false, SIGTERM, "SIGTERM"},
  };
  for (const SignalCase& c : cases) {
    ScratchDir dir;
    std::vector<std::string> args = {"-d", kData};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // 20 MB, a number in one line of 50, named 40 times.
    std::string lines;
    for (int k = 0; lines.size() < 20000000; ++k) {
      lines += k % 50 == 0 ? "ssn 001-01-0002 here, and some more words\n"
                           : "2026-12-01 09:14:02 INFO request id=4411 bytes=1234\n";
    }
    write_file("big", lines);
    for (int k = 0; k < 40; ++k) args.push_back("big");
    std::FILE* err = scratch_stream();
    std::FILE* out = scratch_stream();
    int pid = spawn_command(program_command(VEKFIND_PROGRAM, args), fileno(out), fileno(err), nullptr);
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    kill(pid, c.signal);
    int status = wait_vek(pid);
    EXPECT_EQ(status, 128 + c.signal) << c.name;
    EXPECT_EQ(err_of(err), std::string("vekfind: interrupted by ") + c.signal_name + "\n") << c.name;
    EXPECT_EQ(left_over(), std::vector<std::string>{}) << c.name;
    std::string rows = stream_contents(out);
    EXPECT_TRUE(rows.empty() || rows.back() == '\n') << c.name;
    for (std::size_t at = 0, end; (end = rows.find('\n', at)) != std::string::npos; at = end + 1) {
      std::string row = rows.substr(at, end - at);
      if (row.rfind("file\t", 0) == 0) continue;
      EXPECT_EQ(row.rfind("big\t", 0), 0u) << c.name << ": " << row.substr(0, 80);
      EXPECT_NE(row.find("\t001-01-0002\tissued\t"), std::string::npos) << c.name;
    }
    std::fclose(err);
  }
}

}  // namespace
