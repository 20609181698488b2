#include "platform/stop_signals.h"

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

// The signals are blocked in every thread but one waiting in ppoll, with
// this mask: a signal then always ends the wait it comes in, and no other
// call of any thread is cut short by it.
sigset_t waiting_mask;

void note(int signal) {
  int none = 0;
  noted.compare_exchange_strong(none, signal);
}

sigset_t stop_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kStopSignals) sigaddset(&set, signal);
  return set;
}

}  // namespace

void catch_stop_signals() {
  sigset_t set = stop_set();
  pthread_sigmask(SIG_BLOCK, &set, &waiting_mask);
  for (int signal : kStopSignals) sigdelset(&waiting_mask, signal);
  struct sigaction action {};
  action.sa_handler = note;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: the wait for input returns
  for (int signal : kStopSignals) {
    struct sigaction before {};
    // As nohup and a shell's background jobs want.
    if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
}

std::size_t read_input(std::FILE* stream, unsigned char* buf, std::size_t size, int* error) {
  int fd = fileno(stream);
  for (;;) {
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

int stop_signal() { return noted.load(); }

void let_stop_signals_in() {
  sigset_t set = stop_set();
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

const char* signal_name(int signal) {
  for (std::size_t k = 0; k < sizeof kStopSignals / sizeof kStopSignals[0]; ++k) {
    if (kStopSignals[k] == signal) return kStopSignalNames[k];
  }
  return "a signal";
}
