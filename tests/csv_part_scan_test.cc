// A CSV part's one-pass scan (its quotes, line feeds and CRs sixteen bytes
// at a time) against the byte-at-a-time walk of the CSV reader's states,
// wherever a quote, a doubled one, a CR or a line feed falls in a chunk,
// and wherever the part starts and ends.

#include "records/csv_parts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

const QuoteState kStates[] = {QuoteState::unquoted, QuoteState::quoted, QuoteState::quote_seen};

const unsigned char* as_bytes(const std::string& text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

// A CR not before a line feed in [from, to), as a plain loop has it.
bool plain_lone_cr(const std::string& text, std::size_t from, std::size_t to) {
  for (std::size_t k = from; k < to; ++k) {
    if (text[k] == '\r' && (k + 1 >= text.size() || text[k + 1] != '\n')) return true;
  }
  return false;
}

std::uint64_t plain_line_feeds(const std::string& text, std::size_t from, std::size_t to) {
  std::uint64_t count = 0;
  for (std::size_t k = from; k < to; ++k) count += text[k] == '\n';
  return count;
}

// text[from, to) scanned both ways, from every state: the same states, and
// the line ends the walk counts when no CR is alone.
void expect_scan_agrees(const std::string& text, std::size_t from, std::size_t to,
                        char delimiter = ',') {
  const unsigned char* bytes = as_bytes(text);
  const std::size_t size = text.size();
  std::string what = "\"" + text + "\" [" + std::to_string(from) + ", " + std::to_string(to) + ")";
  QuoteState walked[3];
  std::uint64_t lines[3];
  for (int k = 0; k < 3; ++k) {
    std::size_t first;
    walked[k] = walk_csv(bytes, size, from, to, kStates[k], delimiter, false, &lines[k], &first);
    EXPECT_EQ(scan_quotes(bytes, size, from, to, kStates[k], delimiter), walked[k])
        << what << " from state " << k;
  }
  for (bool both : {false, true}) {
    CsvPartScan scan = scan_csv_part(bytes, size, from, to, both, delimiter);
    EXPECT_EQ(scan.after_unquoted, walked[0]) << what << " both " << both;
    if (both) {
      EXPECT_EQ(scan.after_quoted, walked[1]) << what;
    }
    EXPECT_EQ(scan.lone_cr, plain_lone_cr(text, from, to)) << what;
    if (scan.lone_cr) continue;
    EXPECT_EQ(scan.line_feeds, plain_line_feeds(text, from, to)) << what;
    EXPECT_EQ(scan.line_feeds, lines[0]) << what;
    EXPECT_EQ(scan.line_feeds, lines[1]) << what;
  }
}

// text scanned from every start to every end.
void expect_scan_agrees_everywhere(const std::string& text, char delimiter = ',') {
  for (std::size_t from = 0; from <= text.size(); ++from) {
    for (std::size_t to = from; to <= text.size(); ++to) expect_scan_agrees(text, from, to, delimiter);
  }
}

TEST(CsvPartScan, AgreesWithTheWalkOnTheReadersCases) {
  const char* const cases[] = {
      "1,\"Name 1\",123-45-6789,Springfield,1901-01-11,\"a note, quoted\"\n2,\"Name 2\",x\n",
      "a,\"say \"\"hi\"\"\",b\n\"\"\"\",\"\"\n",
      "x\"y,\"z\"w\",\"\"\"\"\"\"\"\"\"\"\"\",12\"\"\"3\n",
      "\"one\ntwo\r\nthree\r\"\r4,\"\r\",5\r\n6\r\r\n",
      "\r\n\r\n\"\r\n\",\"\"\r\n\r",
      ",\",\",\"\n\"\n\r\"\r\"\"\"\r\n,",
      "\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"",
      "a\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"\"",
  };
  for (const char* text : cases) expect_scan_agrees_everywhere(text);
  expect_scan_agrees_everywhere("a;\"b;c\";\"d\"\"\";e\"f;\"g\n\"\n", ';');
  expect_scan_agrees_everywhere("a\t\"b\tc\"\t\"\"\t\"\n", '\t');
}

TEST(CsvPartScan, AgreesWhereverAQuoteOrALineEndFallsInAChunk) {
  // Each mark at each of 40 places in plain text, alone, doubled, after a
  // delimiter and before one: every place in a chunk and a word, and
  // across two chunks' meeting.
  const char* const marks[] = {"\"", "\"\"", ",\"", "\",", ",\"\"", "\"\"\"", "\r", "\r\n",
                               "\n", "\n\"", ",\"\n\",", "\"\r"};
  for (const char* mark : marks) {
    for (std::size_t place = 0; place < 40; ++place) {
      std::string text = std::string(place, 'x') + mark + std::string(40, 'y');
      for (std::size_t from : {std::size_t{0}, std::size_t{1}, place}) {
        for (std::size_t to = from; to <= text.size(); ++to) expect_scan_agrees(text, from, to);
      }
      // And inside a quoted field that began before.
      std::string inside = "\"" + text + "\",z\n";
      expect_scan_agrees(inside, 0, inside.size());
      expect_scan_agrees(inside, 1, inside.size());
    }
  }
}

TEST(CsvPartScan, CountsLineFeedsPastWhatALaneHolds) {
  // More line feeds than a byte counts, on every lane; and among quotes.
  std::string feeds(20000, '\n');
  expect_scan_agrees(feeds, 0, feeds.size());
  expect_scan_agrees(feeds, 3, feeds.size() - 5);
  std::string rows;
  while (rows.size() < 30000) rows += "1,\"a\nb\",\"c\"\"d\"\n";
  expect_scan_agrees(rows, 0, rows.size());
  expect_scan_agrees(rows, 7, rows.size() - 1);
}

TEST(CsvPartScan, WalksThatNeverMeetStayApart) {
  // Inside one quoted field, doubled quotes after delimiters look like
  // empty fields from outside: the two walks keep apart to the end.
  std::string text = "\"";
  while (text.size() < 5000) text += "a,\"\"b\"\",c\n";
  text += "\",end\n";
  expect_scan_agrees(text, 1, text.size());
  expect_scan_agrees(text, 1, text.size() - 7);
  expect_scan_agrees(text, 2, 4000);
}

TEST(CsvPartScan, AgreesOnPseudoRandomText) {
  // Text of the bytes that matter, a part's worth, from many starts.
  const char alphabet[] = {'"', '"', ',', '\n', '\r', 'a', ';'};
  std::uint64_t state = 0x9E3779B97F4A7C15u;
  for (int round = 0; round < 300; ++round) {
    std::string text;
    std::size_t size = 1 + round * 7 % 200;
    for (std::size_t k = 0; k < size; ++k) {
      state = state * 6364136223846793005u + 1442695040888963407u;
      text += alphabet[(state >> 33) % sizeof alphabet];
    }
    for (std::size_t from = 0; from < size; from += 1 + size / 9) {
      for (std::size_t to = from; to <= size; to += 1 + size / 13) {
        expect_scan_agrees(text, from, to);
        expect_scan_agrees(text, from, to, ';');
      }
    }
  }
}

}  // namespace
