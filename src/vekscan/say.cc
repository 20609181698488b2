#include "progress.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "shown_text.h"

namespace {

std::mutex error_lock;
std::size_t progress_shown = 0;  // the length of the progress line on the screen

void clear_progress_locked() {
  if (progress_shown == 0) return;
  std::fprintf(stderr, "\r%*s\r", static_cast<int>(progress_shown), "");
  progress_shown = 0;
}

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
  std::lock_guard<std::mutex> hold(error_lock);
  std::size_t length = std::strlen(line);
  std::fprintf(stderr, "\r%s%*s", line,
               static_cast<int>(progress_shown > length ? progress_shown - length : 0), "");
  std::fflush(stderr);
  progress_shown = length;
}

}  // namespace

void show_progress(Progress* p) {
  std::unique_lock<std::mutex> hold(p->lock);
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
    std::lock_guard<std::mutex> hold(p->lock);
    p->done = true;
  }
  p->finished.notify_one();
  shower->join();
}

void clear_progress() {
  std::lock_guard<std::mutex> hold(error_lock);
  clear_progress_locked();
}

void say(const char* format, ...) {
  // Shown as a header's names are: a FILE's name, or any text a message
  // takes in, brings no control character to the terminal.
  static char text[2 * 4096 + 512];
  static char shown[4 * sizeof text + 4];
  std::lock_guard<std::mutex> hold(error_lock);
  clear_progress_locked();
  std::va_list args;
  va_start(args, format);
  int length = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (length < 0) length = 0;
  shown_text(reinterpret_cast<const unsigned char*>(text),
             std::min(static_cast<std::size_t>(length), sizeof text - 1), shown, sizeof shown);
  std::fprintf(stderr, "vekscan: %s\n", shown);
  std::fflush(stderr);
}
