// The scans of the data files on generated data, in bytes per second: the
// pocketbook list at 1,000 and 1,000,000 lines with the number absent, the
// place list at 100,000 lines and the year table at 1,000,000 records, each
// read through to its last line or record.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "refdata/place.h"
#include "refdata/pocketbook.h"
#include "refdata/years.h"
#include "report/report.h"

namespace {

std::FILE* discard() {
  static std::FILE* null = std::fopen("/dev/null", "w");
  return null;
}

std::filesystem::path bench_root;

void remove_bench_root() {
  std::error_code ignored;
  std::filesystem::remove_all(bench_root, ignored);
}

// Each data set in a directory of its own, under one made for the run.
std::string data_dir(const std::string& name) {
  if (bench_root.empty()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "vek-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    bench_root = pattern;
    std::atexit(remove_bench_root);
  }
  std::filesystem::create_directories(bench_root / name);
  return (bench_root / name).string();
}

void write(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
    std::abort();
  }
  std::fclose(file);
}

// Numbers unlike the one looked for, each with a short note, as in the
// shipped list.
std::string pocketbook_list(long lines) {
  std::string text;
  char line[64];
  for (long k = 0; k < lines; ++k) {
    std::snprintf(line, sizeof line, "%09ld sample card number %ld\n", 100000000 + k * 7, k);
    text += line;
  }
  return text;
}

// Ranges below area 728, then the one that holds it.
std::string place_list(long lines) {
  std::string text;
  char line[64];
  for (long k = 0; k < lines - 1; ++k) {
    std::snprintf(line, sizeof line, "000:000:Place of issue number %ld\n", k);
    text += line;
  }
  return text + "700:728:the Railroad Retirement Board\n";
}

// Records of the areas below 728 in order, then the one that answers.
std::string year_table(long records) {
  std::string bytes;
  for (long k = 0; k < records - 1; ++k) {
    YearRecord record{static_cast<std::uint16_t>(1 + k * 727 / records),
                      static_cast<std::int8_t>(1 + k % 99), 36, 99};
    unsigned char encoded[kYearRecordSize];
    encode_year_record(record, encoded);
    bytes.append(reinterpret_cast<const char*>(encoded), sizeof encoded);
  }
  unsigned char last[kYearRecordSize];
  encode_year_record(YearRecord{728, 99, 37, 63}, last);
  return bytes.append(reinterpret_cast<const char*>(last), sizeof last);
}

// Makes the data set current and returns its size in bytes.
std::size_t enter(const std::string& name, const char* file, std::string (*make)(long), long n) {
  std::string dir = data_dir(name);
  std::string path = dir + "/" + file;
  if (!std::filesystem::exists(path)) write(path, make(n));
  if (chdir(dir.c_str()) != 0) std::abort();
  return std::filesystem::file_size(path);
}

void BM_PocketbookListFullScan(benchmark::State& state) {
  long lines = state.range(0);
  std::size_t size =
      enter("pocketbook" + std::to_string(lines), kPocketbookFileName, pocketbook_list, lines);
  DataError error;
  for (auto _ : state) {
    if (check_pocketbook_list(discard(), "078051120", &error) != Lookup::not_found) std::abort();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_PocketbookListFullScan)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void BM_PlaceListFullScan(benchmark::State& state) {
  long lines = state.range(0);
  std::size_t size = enter("place", kPlaceFileName, place_list, lines);
  DataError error;
  for (auto _ : state) {
    if (report_place_of_issue(discard(), 728, &error) != Lookup::found) std::abort();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_PlaceListFullScan)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_YearTableFullScan(benchmark::State& state) {
  long records = state.range(0);
  std::size_t size = enter("years", kYearFileName, year_table, records);
  DataError error;
  for (auto _ : state) {
    if (report_years_of_issue(discard(), 728, 99, &error) != Lookup::found) std::abort();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_YearTableFullScan)->Arg(1000000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
