#pragma once

// The progress line, drawn through say.h's writer of standard error.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

using Clock = std::chrono::steady_clock;

// The progress line: drawn by a thread of its own ten times a second, once
// the run has lasted a second, so that a slow input shows it too.
struct Progress {
  bool enabled;
  Clock::time_point start;
  std::uint64_t total_bytes;  // 0 when not known
  std::atomic<std::uint64_t> bytes_read{0};
  std::atomic<std::uint64_t> records{0};  // written
  std::mutex lock;
  std::condition_variable finished;
  bool done = false;
};

// The drawing thread's work, until finish_progress.
void show_progress(Progress* p);

// Stops the drawing thread, if it was started.
void finish_progress(Progress* p, std::thread* shower);
