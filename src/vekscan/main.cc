// vekscan: checks many numbers in one run, on libvek, and writes a row a
// program can read for each: the verdict, the reasons, the fields, and the
// place and years vek prints.

#include <cstdio>
#include <cstring>

#include "options.h"
#include "platform/stop_signals.h"
#include "scan.h"
#include "vek/vek.h"

namespace {

constexpr int kStatusAllValid = 0;
constexpr int kStatusSomeNotValid = 1;
constexpr int kStatusTrouble = 2;

int usage(const char* problem) {
  std::fprintf(stderr, "vekscan: %s\n%s", problem, kUsage);
  return kStatusTrouble;
}

void print_stats(const vek_data* data, const Options& options, const ScanResult& result) {
  const Tally& t = result.tally;
  auto count = [](std::uint64_t n) { return static_cast<unsigned long long>(n); };
  say("%llu records: %llu valid, %llu not-valid, %llu malformed", count(t.records),
      count(t.verdicts[VEK_VALID]), count(t.verdicts[VEK_NOT_VALID]),
      count(t.verdicts[VEK_MALFORMED]));
  char reasons[512] = "";
  for (int k = 0; k < kReasonCount; ++k) {
    std::size_t used = std::strlen(reasons);
    std::snprintf(reasons + used, sizeof reasons - used, "%s%llu %s", k > 0 ? ", " : "",
                  count(t.reasons[k]), kReasonNames[k]);
  }
  say("reasons: %s", reasons);
  say("today: %llu malformed, %llu impossible, %llu itin, %llu misused, %llu issued, "
      "%llu assignable, %llu unknown",
      count(t.today[VEK_TODAY_MALFORMED]), count(t.today[VEK_TODAY_IMPOSSIBLE]),
      count(t.today[VEK_TODAY_ITIN]), count(t.today[VEK_TODAY_MISUSED]),
      count(t.today[VEK_TODAY_ISSUED]), count(t.today[VEK_TODAY_ASSIGNABLE]),
      count(t.today[VEK_TODAY_UNKNOWN]));
  if (options.born != nullptr) {
    say("before birth: %llu yes, %llu no; %llu birth dates unreadable",
        count(t.before_birth[static_cast<int>(BeforeBirth::yes)]),
        count(t.before_birth[static_cast<int>(BeforeBirth::no)]), count(t.born_unreadable));
  }
  double rate = result.seconds > 0 ? t.records / result.seconds : 0;
  say("data of %s; %.0f records a second", vek_data_date(data), rate);
}

}  // namespace

int main(int argc, char* argv[]) {
  Options options;
  const char* problem = nullptr;
  switch (parse_options(argc, argv, &options, &problem)) {
    case Parsed::help:
      std::fputs(kUsage, stdout);
      return std::fflush(stdout) == 0 ? kStatusAllValid : kStatusTrouble;
    case Parsed::version:
      std::printf("vekscan %s\n", vek_version());
      return std::fflush(stdout) == 0 ? kStatusAllValid : kStatusTrouble;
    case Parsed::usage_error:
      return usage(problem);
    case Parsed::run:
      break;
  }

  char message[512];
  vek_data* data = vek_open(options.data_dir, message, sizeof message);
  if (data == nullptr) {
    say("%s", message);
    return kStatusTrouble;
  }
  catch_stop_signals();
  ScanResult result = scan_files(data, options);
  let_stop_signals_in();
  if (int signal = stop_signal(); signal != 0) {
    vek_close(data);
    say("interrupted by %s", signal_name(signal));
    return 128 + signal;
  }
  if (options.stats) print_stats(data, options, result);
  vek_close(data);

  if (result.trouble || result.output_failed) return kStatusTrouble;
  const Tally& t = result.tally;
  return t.verdicts[VEK_NOT_VALID] + t.verdicts[VEK_MALFORMED] > 0 ? kStatusSomeNotValid
                                                                   : kStatusAllValid;
}
