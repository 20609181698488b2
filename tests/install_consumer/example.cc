// Checks each argument with libvek from C++.
#include <vek/vek.h>

#include <cstdio>
#include <string_view>

int main(int argc, char** argv) {
  char message[256];
  vek_data* data = vek_open(nullptr, message, sizeof message);
  if (data == nullptr) {
    std::fprintf(stderr, "example: %s\n", message);
    return 2;
  }
  for (int k = 1; k < argc; ++k) {
    std::string_view text = argv[k];
    vek_answer answer;
    vek_check(data, text.data(), text.size(), &answer);
    // Indexed by the verdict's own value, so the order must follow the constants: 0 valid, 1 not
    // valid, 2 malformed.
    const char* verdicts[] = {"valid", "not valid", "malformed"};
    std::printf("%s: %s, reasons %u\n", argv[k], verdicts[answer.verdict], answer.reasons);
  }
  // Closed once, after the last vek_check has used the data.
  vek_close(data);
  return 0;
}
