#include "say.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "records/shown_text.h"

namespace {

std::mutex error_lock;
std::size_t progress_shown = 0;  // the length of the progress line on the screen

void clear_progress_locked() {
  if (progress_shown == 0) return;
  std::fprintf(stderr, "\r%*s\r", static_cast<int>(progress_shown), "");
  progress_shown = 0;
}

}  // namespace

void draw_progress_line(const char* line) {
  std::lock_guard<std::mutex> hold(error_lock);
  std::size_t length = std::strlen(line);
  std::fprintf(stderr, "\r%s%*s", line,
               static_cast<int>(progress_shown > length ? progress_shown - length : 0), "");
  std::fflush(stderr);
  progress_shown = length;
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
