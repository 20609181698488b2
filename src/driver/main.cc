// vek: checks one United States Social Security Number against the rules of
// its fields, the highest groups issued, and the lists of pocketbook numbers,
// places and years of issue.

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/interrupt_keys.h"
#include "platform/paths.h"
#include "platform/standard_descriptors.h"
#include "refdata/data_directory.h"
#include "report/alert_tone.h"
#include "report/report.h"

namespace {

constexpr int kStatusDone = 0;
constexpr int kStatusUsage = 1;
constexpr int kStatusTrouble = 2;

// Everything written so far must have reached standard output, or the run
// did not do its job.
int finish(int status) {
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    report_trouble(stderr, "standard output", errno != 0 ? std::strerror(errno) : "write error");
    return kStatusTrouble;
  }
  return status;
}

int run(int argc, char* argv[]) {
  choose_data_directory(program_directory, nullptr, name_exists);
  switch (report_number(stdout, stderr, argc < 2 ? nullptr : argv[1], play_alert_tone)) {
    case Reported::answered: return kStatusDone;
    case Reported::usage: return kStatusUsage;
    case Reported::data_trouble: return kStatusTrouble;
  }
  return kStatusTrouble;
}

}  // namespace

int main(int argc, char* argv[]) {
  open_standard_descriptors();
  // A buffer of our own spares stdio its allocation and its probe of the
  // terminal; the answer is a few lines, written at the end or before a
  // message or the tone.
  static char output_buffer[4096];
  std::setvbuf(stdout, output_buffer, _IOFBF, sizeof output_buffer);
  ignore_interrupt_keys();
  report_broken_pipe_as_write_error();
  return finish(run(argc, argv));
}
