// vekscan: checks many numbers in one run, on libvek, and writes a row a
// program can read for each: the verdict, the reasons, the fields, and the
// place and years vek prints.

#include <cstdio>
#include <iterator>
#include <cstring>

#include "options.h"
#include "platform/stop_signals.h"
#include "records/program_start.h"
#include "scan.h"
#include "vek/vek.h"

namespace {

constexpr int kStatusAllPossible = 0;
constexpr int kStatusSomeImpossible = 1;
constexpr int kStatusTrouble = 2;

struct CountsLine {
  char text[512];
};

// "n name, n name, ...", a count for each name.
CountsLine counts_line(const char* const* names, const std::uint64_t* counts,
                       std::size_t n) {
  CountsLine line{""};
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t used = std::strlen(line.text);
    std::snprintf(line.text + used, sizeof line.text - used, "%s%llu %s", k > 0 ? ", " : "",
                  static_cast<unsigned long long>(counts[k]), names[k]);
  }
  return line;
}

// Today's counts first, then vek's verdicts.
void print_counts(const char* prefix, const Options& options, const Tally& t) {
  auto count = [](std::uint64_t n) { return static_cast<unsigned long long>(n); };
  say("%s%llu records: %llu can be real numbers today, %llu cannot", prefix, count(t.records),
      count(t.possible), count(t.records - t.possible));
  say("%stoday: %s", prefix, counts_line(kTodayNames, t.today, kTodayCount).text);
  say("%sverdicts: %s", prefix,
      counts_line(kVerdictNames, t.verdicts, std::size(kVerdictNames)).text);
  std::uint64_t reasons[kReasonCount];
  reason_counts(t, reasons);
  say("%sreasons: %s", prefix, counts_line(kReasonNames, reasons, kReasonCount).text);
  if (options.born != nullptr) {
    say("%sbefore birth: %llu yes, %llu no, %llu cannot tell; %llu birth dates unreadable",
        prefix, count(t.before_birth[static_cast<int>(BeforeBirth::yes)]),
        count(t.before_birth[static_cast<int>(BeforeBirth::no)]),
        count(t.before_birth[static_cast<int>(BeforeBirth::unknown)]), count(t.born_unreadable));
  }
}

// Each FILE's counts, when there are two or more, then those of all.
void print_stats(const vek_data* data, const Options& options, const ScanResult& result) {
  for (std::size_t k = 0; k < result.file_tallies.size(); ++k) {
    char prefix[4096 + 8];
    std::snprintf(prefix, sizeof prefix, "%s: ", options.files[k]);
    print_counts(prefix, options, result.file_tallies[k]);
  }
  print_counts("", options, result.tally);
  double rate = result.seconds > 0 ? result.tally.records / result.seconds : 0;
  say("data of %s; %.0f records a second", vek_data_date(data), rate);
}

// The end of a run a stop signal cut short: FILE is as it was.
int interrupted(vek_data* data, int signal) {
  vek_close(data);
  say("interrupted by %s", signal_name(signal));
  return 128 + signal;
}

}  // namespace

int main(int argc, char* argv[]) {
  Options options;
  int status = start_program(argc, argv, parse_options, {"vekscan", kUsage, kHelp}, &options,
                             kStatusAllPossible, kStatusTrouble);
  if (status >= 0) return status;

  // Caught from the start of the run, so that none is lost, and before
  // -o's new file exists, so that none leaves it.
  catch_stop_signals();
  vek_data* data = open_data(options.data_dir, say);
  if (data == nullptr) return kStatusTrouble;
  if (int signal = take_stop_signal()) return interrupted(data, signal);
  Output out;
  if (!open_output(&out, options.output)) {
    vek_close(data);
    return kStatusTrouble;
  }
  ScanResult result = scan_files(data, options, &out);
  let_stop_signals_in();
  // A stopped run's file is not worth putting on the disk.
  bool ok = stop_signal() == 0 && !result.trouble && !result.output_failed && sync_output(&out);
  // A signal from here on comes after the run: FILE is replaced or not.
  int signal = stop_signal();
  ok = finish_output(&out, ok && signal == 0) && ok;
  if (signal != 0) return interrupted(data, signal);
  if (options.stats) print_stats(data, options, result);
  vek_close(data);

  if (!ok) return kStatusTrouble;
  // Of every record read, whatever --only wrote.
  const Tally& t = result.tally;
  return t.possible < t.records ? kStatusSomeImpossible : kStatusAllPossible;
}
