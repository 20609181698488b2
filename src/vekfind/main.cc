// vekfind: finds Social Security Numbers in any text, judges each as vek
// does, scores it by the words around it, and writes a row for each, or a
// copy of the text with each one hidden.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "find_rows.h"
#include "options.h"
#include "output.h"
#include "platform/stop_signals.h"
#include "records/program_start.h"
#include "records/answer_names.h"
#include "say.h"
#include "search.h"
#include "vek/vek.h"

namespace {

// As grep's.
constexpr int kStatusFound = 0;
constexpr int kStatusNone = 1;
constexpr int kStatusTrouble = 2;

// "PREFIX5 candidates, 3 found; today: 0 malformed, ...".
void print_tally(const char* prefix, const FindTally& t) {
  char line[512];
  int used = std::snprintf(line, sizeof line, "%llu candidates, %llu found; today:",
                           static_cast<unsigned long long>(t.candidates),
                           static_cast<unsigned long long>(t.found));
  // snprintf returns the length it wanted, not what it wrote, so used can pass the end of line.
  // The test stops the loop before the remaining size would wrap around; a line cut short still
  // ends in a zero.
  for (int k = 0; k < kTodayCount && used > 0 && static_cast<std::size_t>(used) < sizeof line;
       ++k) {
    used += std::snprintf(line + used, sizeof line - static_cast<std::size_t>(used), "%s %llu %s",
                          k > 0 ? "," : "", static_cast<unsigned long long>(t.today[k]),
                          kTodayNames[k]);
  }
  say("%s%s", prefix, line);
}

// Totals are sums of whole files' tallies, so each file must be added once, on whichever path it
// was searched.
void add_tally(FindTally* into, const FindTally& from) {
  into->candidates += from.candidates;
  into->found += from.found;
  for (int k = 0; k < kTodayCount; ++k) into->today[k] += from.today[k];
}

// Standard input is handed out as it is, so callers compare with stdin before closing. A null
// result leaves the reason in errno for the caller's message.
std::FILE* open_file(const char* name) {
  if (std::strcmp(name, "-") == 0) return stdin;
  return open_input_file(name);
}

// Where FILE's redacted copy goes, into path; false, after a message, when
// it has none or it would be FILE itself.
bool copy_path(const Options& o, const char* name, char* path, std::size_t size) {
  if (o.output != nullptr) {
    std::snprintf(path, size, "%s", o.output);
  } else if (std::strcmp(name, "-") == 0) {
    say("standard input has no name for --suffix: give -o FILE");
    // A suffix needs a name to follow: notes.txt with .out gives notes.txt.out, but "-" names no
    // file.
    return false;
  } else if (std::snprintf(path, size, "%s%s", name, o.suffix) >= static_cast<int>(size)) {
    say("%s: name too long", name);
    return false;
  }
  // Opening the copy on the input's own name could destroy the text before it is read. "-" is let
  // through because it names a stream, not a file.
  if (std::strcmp(path, name) == 0 && std::strcmp(name, "-") != 0) {
    say("%s: --redact never writes over its input", name);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  Options options;
  int status = start_program(argc, argv, parse_options, {"vekfind", kUsage, kHelp}, &options,
                             kStatusFound, kStatusTrouble);
  // Zero or more means the program is already finished, with that as its exit status; a negative
  // status means go on with the options.
  if (status >= 0) return status;

  // Caught before any file of ours exists, so that none is left by a signal.
  catch_stop_signals();
  vek_data* data = open_data(options.data_dir, say);
  if (data == nullptr) return kStatusTrouble;
  bool redact = options.redact != Redact::none;
  bool trouble = false;
  Output rows{};
  // Rows and redacted copies exclude each other, and quiet writes no rows. Each later use of
  // rows.stream depends on this flag, and a null stream is passed on when it is false.
  bool rows_open = !options.quiet && !redact;
  if (rows_open) {
    if (!open_output(&rows, options.output)) {
      vek_close(data);
      return kStatusTrouble;
    }
    if (options.header) {
      // The ten names take 53 bytes, their separators 9 and a CSV line end 2, so 64 of the 256 are
      // used. For JSON lines the end equals the start and nothing is written.
      char header[256];
      char* end = put_find_header(header, options.format);
      std::fwrite(header, 1, static_cast<std::size_t>(end - header), rows.stream);
    }
  }
  static const char* const kStandardInput[] = {"-"};
  const char* const* files = options.file_count > 0 ? options.files : kStandardInput;
  std::size_t count = options.file_count > 0 ? options.file_count : 1;
  // The library may answer 0 when it cannot tell the number of processors; that 0 is then passed
  // on as it is.
  unsigned jobs = options.jobs != 0 ? options.jobs : std::thread::hardware_concurrency();
  FindTally all{};
  std::vector<FindTally> each;
  bool stopped = false;
  // The signal is looked at before each file, so one that arrives between two files keeps the next
  // from being started.
  for (std::size_t k = 0; k < count && !stopped && take_stop_signal() == 0; ++k) {
    const char* name = files[k];
    FindTally tally{};
    // A large file's parts at once; a copy is made by one thread.
    Searched in_parts = Searched::done;
    // True means the file has been dealt with here, its outcome in in_parts; false sends it on to
    // the single-threaded search below. A redacting run goes straight there.
    if (!redact && search_in_parts(data, options, name, jobs, rows_open ? rows.stream : nullptr,
                                   &tally, &in_parts)) {
      if (in_parts == Searched::trouble) trouble = true;
      if (in_parts == Searched::stopped) stopped = true;
      add_tally(&all, tally);
      if (options.stats && count >= 2) each.push_back(tally);
      // Enough ends the whole run, not just this file, and so comes after the tally is added: the
      // exit status depends on the total found.
      if (in_parts == Searched::enough) break;
      continue;
    }
    std::FILE* in = open_file(name);
    if (in == nullptr) {
      say("%s: %s", name, std::strerror(errno));
      trouble = true;
      continue;
    }
    Output copy{};
    char path[4096 + 256];
    // The order matters: the path must be settled before it is opened, and without redact neither
    // step runs. If either fails, the file counts as trouble, its input is closed and the next
    // file is tried.
    bool copying = redact && copy_path(options, name, path, sizeof path) && open_output(&copy, path);
    if (redact && !copying) {
      trouble = true;
      if (in != stdin) std::fclose(in);
      continue;
    }
    Sinks sinks{rows_open ? rows.stream : nullptr, copying ? copy.stream : nullptr};
    Searched searched = search_file(data, options, name, in, sinks, &tally);
    if (in != stdin) std::fclose(in);
    if (searched == Searched::trouble) trouble = true;
    if (searched == Searched::stopped) stopped = true;
    if (copying) {
      // A binary file's copy is not made; a stopped run's is not kept.
      bool keep = searched == Searched::done && stop_signal() == 0;
      // The copy is closed whether or not it is kept. A failed close is trouble only when the copy
      // was wanted, since otherwise there is no result to lose.
      if (!close_output(&copy, keep) && keep) trouble = true;
    }
    add_tally(&all, tally);
    if (options.stats && count >= 2) each.push_back(tally);
    if (searched == Searched::enough) break;
  }
  let_stop_signals_in();
  int signal = stop_signal();
  // Rows are kept only from a run with neither trouble nor a signal. As with a copy, failing to
  // close them matters only when they were to be kept.
  if (rows_open && !close_output(&rows, !trouble && signal == 0) && !trouble && signal == 0) {
    trouble = true;
  }
  vek_close(data);
  if (signal != 0) {
    say("interrupted by %s", signal_name(signal));
    // The shell's convention for a program ended by a signal: SIGINT, 2, gives 130. It comes
    // before the tallies, so an interrupted run prints none.
    return 128 + signal;
  }
  if (options.stats) {
    for (std::size_t k = 0; k < each.size(); ++k) {
      char prefix[4096 + 8];
      std::snprintf(prefix, sizeof prefix, "%s: ", files[k]);
      print_tally(prefix, each[k]);
    }
    print_tally("", all);
  }
  // Trouble outranks finds: a run that found numbers in one file but could not open another
  // returns 2, not 0.
  if (trouble) return kStatusTrouble;
  return all.found > 0 ? kStatusFound : kStatusNone;
}
