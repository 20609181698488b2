// A CSV part's one-pass scan against the CSV reader's byte-at-a-time walk:
// the first byte of the input chooses the delimiter and how its bytes map
// onto the ones that matter, the next two where the part starts and ends,
// the rest is the text. From every state, the scan's end state is the
// walk's, and its CRs alone and line feeds are those of a plain loop (and
// the walk's line ends when it has no CR alone).

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "records/csv_parts.h"

namespace {

const QuoteState kStates[] = {QuoteState::unquoted, QuoteState::quoted, QuoteState::quote_seen};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const char delimiter = (data[0] & 1) ? ';' : ',';
  // Most inputs in the bytes that matter, so that quotes, delimiters and
  // line ends fall everywhere; some as they come.
  const bool mapped = (data[0] & 2) == 0;
  std::string text;
  for (std::size_t k = 3; k < size; ++k) {
    static const char kMatter[] = {'"', '"', ',', ';', '\n', '\r', 'a', '"'};
    text += mapped ? kMatter[data[k] % 8] : static_cast<char>(data[k]);
  }
  const std::size_t from = text.empty() ? 0 : data[1] % (text.size() + 1);
  const std::size_t to = from + data[2] % (text.size() - from + 1);
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t length = text.size();
  QuoteState walked[3];
  std::uint64_t lines[3];
  for (int k = 0; k < 3; ++k) {
    std::size_t first;
    walked[k] = walk_csv(bytes, length, from, to, kStates[k], delimiter, false, &lines[k], &first);
    FUZZ_CHECK(scan_quotes(bytes, length, from, to, kStates[k], delimiter) == walked[k]);
  }
  bool lone_cr = false;
  std::uint64_t feeds = 0;
  for (std::size_t k = from; k < to; ++k) {
    if (text[k] == '\r' && (k + 1 >= length || text[k + 1] != '\n')) lone_cr = true;
    feeds += text[k] == '\n';
  }
  for (bool both : {false, true}) {
    CsvPartScan scan = scan_csv_part(bytes, length, from, to, both, delimiter);
    FUZZ_CHECK(scan.after_unquoted == walked[0]);
    FUZZ_CHECK(!both || scan.after_quoted == walked[1]);
    FUZZ_CHECK(scan.lone_cr == lone_cr);
    if (lone_cr) continue;
    FUZZ_CHECK(scan.line_feeds == feeds);
    FUZZ_CHECK(scan.line_feeds == lines[0] && scan.line_feeds == lines[1]);
  }
  return 0;
}
