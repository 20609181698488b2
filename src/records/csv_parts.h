#pragma once

// A regular CSV file's records read in parts, each by its own worker, at
// once, as the lines of line_parts.h are: part k holds the records that
// start in its bytes. Whether a part starts inside a quoted field is known
// only from the part before it: each part finds where it ends for either
// answer (both in one pass), so that the parts wait on one another only for
// that, and for their first line's number.

#include <cstddef>
#include <cstdint>

// Where a walk through CSV text is, between two bytes: outside quotes
// (the byte before tells the rest), inside them, or just past a quote
// inside them that may close them or be the first of a doubled one.
enum class QuoteState : std::uint8_t { unquoted, quoted, quote_seen };

// The state after bytes[from, to) from state at from; bytes[from - 1] is
// read when from > 0, and bytes[to] may be.
QuoteState scan_quotes(const unsigned char* bytes, std::size_t size, std::size_t from,
                       std::size_t to, QuoteState state, char delimiter);

// What a part finds in its bytes[from, to) before it knows how it starts,
// in one pass: its end's state when it starts outside quotes, and (with
// both) when inside; whether it has a CR that is not before a line feed
// (bytes[to] may be read), when its line ends depend on its quotes; and
// else its line ends, wherever its quotes are: its line feeds.
struct CsvPartScan {
  QuoteState after_unquoted;
  QuoteState after_quoted;  // unquoted without both
  bool lone_cr;
  std::uint64_t line_feeds;
};
CsvPartScan scan_csv_part(const unsigned char* bytes, std::size_t size, std::size_t from,
                          std::size_t to, bool both, char delimiter);

// Walks bytes[from, to) a byte at a time as the CSV reader reads them, from
// state at from (bytes[from - 1] is read when from > 0): *lines gets the
// line ends it passes (a CR LF's counted at its line feed, wherever it is,
// as scan_csv_part counts them), *first where the first record starts in
// it (or to, when none does). With first_only, the walk stops there. The
// state at to.
QuoteState walk_csv(const unsigned char* bytes, std::size_t size, std::size_t from,
                    std::size_t to, QuoteState state, char delimiter, bool first_only,
                    std::uint64_t* lines, std::size_t* first);
