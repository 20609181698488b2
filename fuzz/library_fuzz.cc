// libvek against vek's own run: the input is the number's text and the four
// data files, split at "|~|". Whatever vek prints for the number on those
// files, vek_check answers; data on which vek fails is data vek_open refuses.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "refdata/data_file.h"
#include "refdata/high_group.h"
#include "refdata/place.h"
#include "refdata/pocketbook.h"
#include "refdata/years.h"
#include "report/report.h"
#include "vek/vek.h"

namespace {

struct VekRun {
  bool usage;
  bool failed;
  std::string out;
};

// vek's own run, printing into a capture; its messages apart.
VekRun run_vek(const std::string& text) {
  set_data_directory("");
  Capture out, err;
  start_capture(&out);
  start_capture(&err);
  Reported reported = report_number(out.stream, err.stream, text.c_str(), nullptr);
  finish_capture(&err);
  return {reported == Reported::usage, reported == Reported::data_trouble, finish_capture(&out)};
}

const std::string kIn = "This Social Security Number was issued in ";

// What vek prints for the answer. A place from a piece of a line longer than
// the line buffer had no line feed of its own: either form is vek's.
std::vector<std::string> printed_for(const vek_answer& answer) {
  if (answer.verdict == VEK_NOT_VALID) {
    std::string alert = answer.reasons & VEK_POCKETBOOK ? kPocketbookAlert : "";
    return {alert + kNotValidLine};
  }
  std::string years;
  if (answer.first_year != 0) {
    years = kIn + std::to_string(answer.first_year);
    if (answer.last_year != answer.first_year) years += "-" + std::to_string(answer.last_year);
    years += "\n";
  }
  if (answer.place == nullptr) return {years};
  std::string line = "\n" + kIn + answer.place + "\n";
  return {line + "\n" + years, line + years};
}

// Why a text is malformed, by its digits among the 32 bytes vek looks at.
unsigned malformed_reason(const std::string& text) {
  std::size_t digits = 0;
  for (std::size_t k = 0; k < text.size() && k < 32 && text[k] != '\0'; ++k) {
    if (text[k] >= '0' && text[k] <= '9') ++digits;
  }
  if (digits == 0) return VEK_BLANK;
  return digits < 9 ? VEK_TOO_FEW_DIGITS : VEK_TOO_MANY_DIGITS;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  enter_scratch_dir();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view parts[5];
  for (std::string_view& part : parts) {
    std::size_t cut = input.find("|~|");
    part = input.substr(0, cut);
    input = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 3);
  }
  const char* names[] = {kHighGroupFileName, kPocketbookFileName, kPlaceFileName, kYearFileName};
  for (int k = 0; k < 4; ++k) put_file(names[k], parts[k + 1]);
  std::string text(parts[0].substr(0, 64));

  char message[256] = "";
  vek_data* opened = vek_open("", message, sizeof message);
  FUZZ_CHECK(opened != nullptr || message[0] != '\0');
  VekRun run = run_vek(text);
  if (run.failed) FUZZ_CHECK(opened == nullptr);
  if (opened == nullptr) return 0;

  vek_answer answer;
  vek_check(opened, text.data(), text.size(), &answer);
  FUZZ_CHECK((answer.verdict == VEK_MALFORMED) == run.usage);
  FUZZ_CHECK((answer.reasons == 0) == (answer.verdict == VEK_VALID));
  if (run.usage) FUZZ_CHECK(answer.reasons == malformed_reason(text));
  if (!run.usage) {
    std::vector<std::string> printed = printed_for(answer);
    bool same = false;
    for (const std::string& form : printed) same = same || form == run.out;
    FUZZ_CHECK(same);
  }
  vek_close(opened);
  return 0;
}
