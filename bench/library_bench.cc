// vek_check on one thread over a mixed set of texts on the shipped data:
// valid numbers, numbers not valid for each reason, pocketbook numbers and
// texts that are not nine digits, in checks per second; vek_date on the same
// texts; and vek_open itself, on the shipped data and on a place list of 2 GB.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "vek/vek.h"

namespace {

const char* kDataDir = VEK_SOURCE_DIR "/data";

vek_data* open_shipped() {
  char message[256];
  vek_data* data = vek_open(kDataDir, message, sizeof message);
  if (data == nullptr) {
    std::fprintf(stderr, "library_bench: %s\n", message);
    std::exit(1);
  }
  return data;
}

// 4,096 texts in the spellings people use; about a quarter not valid, a few
// pocketbook numbers and a few not nine digits.
std::vector<std::string> mixed_texts() {
  std::minstd_rand next(2026);
  const char* forms[] = {"%03d-%02d-%04d", "%03d%02d%04d", "%03d %02d %04d"};
  const char* odd[] = {"078-05-1120", "219-09-9999", "123-45-678", "12345678901", "", "n/a"};
  std::vector<std::string> texts;
  for (int k = 0; k < 4096; ++k) {
    char text[40];
    if (k % 64 == 0) {
      std::snprintf(text, sizeof text, "%s", odd[next() % 6]);
    } else {
      std::snprintf(text, sizeof text, forms[k % 3], static_cast<int>(next() % 1000),
                    static_cast<int>(next() % 100), static_cast<int>(next() % 10000));
    }
    texts.push_back(text);
  }
  return texts;
}

void BM_Check(benchmark::State& state) {
  vek_data* data = open_shipped();
  std::vector<std::string> texts = mixed_texts();
  std::size_t k = 0;
  for (auto _ : state) {
    const std::string& text = texts[k++ % texts.size()];
    vek_answer answer;
    vek_check(data, text.data(), text.size(), &answer);
    benchmark::DoNotOptimize(answer);
  }
  state.SetItemsProcessed(state.iterations());
  vek_close(data);
}
BENCHMARK(BM_Check);

void BM_Date(benchmark::State& state) {
  vek_data* data = open_shipped();
  std::vector<std::string> texts = mixed_texts();
  std::size_t k = 0;
  for (auto _ : state) {
    const std::string& text = texts[k++ % texts.size()];
    vek_dating dating;
    vek_date(data, text.data(), text.size(), &dating);
    benchmark::DoNotOptimize(dating);
  }
  state.SetItemsProcessed(state.iterations());
  vek_close(data);
}
BENCHMARK(BM_Date);

void BM_Open(benchmark::State& state) {
  for (auto _ : state) vek_close(open_shipped());
}
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond);

// vek_open on the shipped data with a VEKWHERE.LST of 2 GB: its real lines,
// then bytes no lookup reaches (a sparse file, so it costs no disk). vek
// answers from it at once, and so must vek_open. The peak resident memory
// is the process's, so far.
void BM_OpenWithPlaceListOf2GB(benchmark::State& state) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("vek-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  for (const char* name : {"VEKHIGH.DAT", "FAKEVEKS.LST", "VEKWHERE.LST", "VEKWHEN.DAT"}) {
    fs::copy_file(fs::path(kDataDir) / name, dir / name, fs::copy_options::overwrite_existing);
  }
  fs::resize_file(dir / "VEKWHERE.LST", 2000ull * 1000 * 1000);
  char message[256];
  for (auto _ : state) {
    vek_data* data = vek_open(dir.string().c_str(), message, sizeof message);
    if (data == nullptr) {
      state.SkipWithError(message);
      break;
    }
    vek_close(data);
  }
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024;
  fs::remove_all(dir);
}
BENCHMARK(BM_OpenWithPlaceListOf2GB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
