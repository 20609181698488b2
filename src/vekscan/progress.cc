/*
 * Turns shared atomic counters into a status line on one thread, until another sets done under the
 * lock and joins it.
 */
#include "progress.h"

#include <cstdio>

#include "say.h"

namespace {

void draw_progress(Progress* p) {
  double seconds = std::chrono::duration<double>(Clock::now() - p->start).count();
  std::uint64_t records = p->records.load();
  char line[128];
  int n = std::snprintf(line, sizeof line, "vekscan: %llu records, %.0f a second",
                        static_cast<unsigned long long>(records), records / seconds);
  if (p->total_bytes > 0 && n > 0 && static_cast<std::size_t>(n) < sizeof line) {
    double done = 100.0 * static_cast<double>(p->bytes_read.load()) / p->total_bytes;
    std::snprintf(line + n, sizeof line - n, ", %.0f%%", done > 100 ? 100 : done);
  }
  draw_progress_line(line);
}

}  // namespace

void show_progress(Progress* p) {
  std::unique_lock<std::mutex> hold(p->lock);
  // A run done within the first second draws nothing, so draw_progress divides by at least one
  // second.
  if (p->finished.wait_until(hold, p->start + std::chrono::seconds(1), [&] { return p->done; })) {
    return;
  }
  do {
    draw_progress(p);
  } while (!p->finished.wait_for(hold, std::chrono::milliseconds(100), [&] { return p->done; }));
}

void finish_progress(Progress* p, std::thread* shower) {
  if (!shower->joinable()) return;
  {
    // Without the lock, the drawer could miss the wake-up between testing done and waiting, and
    // the join would last until its next timeout.
    std::lock_guard<std::mutex> hold(p->lock);
    p->done = true;
  }
  p->finished.notify_one();
  shower->join();
}
