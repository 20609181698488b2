// Writes the dated test fixture into a directory, for the conformance
// vectors that every port of vek is checked against.

#include <cstdio>
#include <filesystem>

#include "fixture_data.h"

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fputs("usage: vek_write_fixture DIR\n", stderr);
    return 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(argv[1], ec);
  write_dated_fixture(argv[1]);
  return 0;
}
