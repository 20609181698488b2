// A list file through the line reader alone: every line the scan examines,
// in order, byte for byte as the plain restatement of the rules cuts them.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "reference_model.h"
#include "refdata/list_file.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  enter_scratch_dir();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view raw(reinterpret_cast<const char*>(data), size);
  put_file("LIST.LST", raw);
  std::vector<std::string> expected = examined_lines(text_mode_bytes(raw));

  DataFile list;
  DataError error;
  FUZZ_CHECK(open_list(&list, "LIST.LST", &error));
  std::size_t examined = 0;
  LineRead read;
  while ((read = read_list_line(&list)) == LineRead::line) {
    FUZZ_CHECK(examined < expected.size());
    const std::string& want = expected[examined++];
    // Never more than 127 characters, then the NUL.
    FUZZ_CHECK(want.size() <= kLineMax);
    FUZZ_CHECK(std::memcmp(list_line, want.data(), want.size()) == 0);
    FUZZ_CHECK(list_line[want.size()] == '\0');
    // A line feed only ever ends a line.
    const void* feed = std::memchr(list_line, '\n', want.size());
    FUZZ_CHECK(feed == nullptr || feed == list_line + want.size() - 1);
  }
  FUZZ_CHECK(read == LineRead::end);
  FUZZ_CHECK(examined == expected.size());
  // Once at its end, the list stays there.
  FUZZ_CHECK(read_list_line(&list) == LineRead::end);
  close_data_file(&list);
  return 0;
}
