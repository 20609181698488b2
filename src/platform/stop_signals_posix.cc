#include "platform/stop_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr const char* kStopSignalNames[] = {"SIGINT", "SIGTERM", "SIGHUP"};

std::atomic<int> noted{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler may only store");

// The signals caught: those not ignored when the program started.
sigset_t caught;

// The signals are blocked in every thread but one waiting in ppoll, with
// this mask: a signal then always ends the wait it comes in, and no other
// call of any thread is cut short by it.
sigset_t waiting_mask;

void note(int signal) {
  int none = 0;
  noted.compare_exchange_strong(none, signal);
}

// Notes a caught signal that came while every thread had it blocked. A
// regular file, and a pipe that always has input, never wait in ppoll: the
// signal would stay pending to the end of the run.
void take_pending() {
  timespec now{0, 0};
  int signal = sigtimedwait(&caught, nullptr, &now);
  if (signal > 0) note(signal);
}

}  // namespace

void catch_stop_signals() {
  sigemptyset(&caught);
  for (int signal : kStopSignals) {
    struct sigaction before {};
    // As nohup and a shell's background jobs want.
    if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaddset(&caught, signal);
  }
  // Blocked before the handler is set: one that comes in between waits.
  pthread_sigmask(SIG_BLOCK, &caught, &waiting_mask);
  for (int signal : kStopSignals) sigdelset(&waiting_mask, signal);
  struct sigaction action {};
  action.sa_handler = note;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: the wait for input returns
  for (int signal : kStopSignals) {
    if (sigismember(&caught, signal)) sigaction(signal, &action, nullptr);
  }
}

std::size_t read_input(std::FILE* stream, unsigned char* buf, std::size_t size, int* error) {
  int fd = fileno(stream);
  for (;;) {
    take_pending();
    if (noted.load() != 0) {
      *error = EINTR;
      return 0;
    }
    pollfd wait{fd, POLLIN, 0};
    if (ppoll(&wait, 1, nullptr, &waiting_mask) < 0) {
      if (errno == EINTR) continue;
      *error = errno;
      return 0;
    }
    ssize_t got = read(fd, buf, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) {
      *error = errno;
      return 0;
    }
  }
}

std::FILE* open_input_file(const char* path) {
  // O_NONBLOCK: a FIFO with no writer yet does not hold the open; the
  // reads are plain ones again after it. O_NOCTTY: a terminal named here
  // does not become ours.
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  int flags = fcntl(fd, F_GETFL);
  std::FILE* file = flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 ? fdopen(fd, "rb")
                                                                               : nullptr;
  if (file == nullptr) {
    int reason = errno;
    close(fd);
    errno = reason;
  }
  return file;
}

int stop_signal() { return noted.load(); }

int take_stop_signal() {
  take_pending();
  return noted.load();
}

void let_stop_signals_in() { pthread_sigmask(SIG_UNBLOCK, &caught, nullptr); }

const char* signal_name(int signal) {
  for (std::size_t k = 0; k < sizeof kStopSignals / sizeof kStopSignals[0]; ++k) {
    if (kStopSignals[k] == signal) return kStopSignalNames[k];
  }
  return "a signal";
}
