/*
 * Builds the text of two end-of-run warnings in the caller's buffer, worded for the command line
 * or for the page. For the command line, the CSV hint ends in options ready to paste: column_word
 * quotes the column for a shell, and delimiter_option adds the separator unless it is the default.
 * For the page it names the column in plain words. No state is kept between calls, and snprintf
 * cuts a message that is longer than the buffer.
 */
#include "input_hints.h"

#include <cstdio>
#include <cstring>

#include "shown_text.h"

namespace {

// The bytes a shell takes as they are in a word.
bool shell_plain(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::strchr("_.,:@%+=/-", c) != nullptr;
}

// The column as -c takes it on a shell's command line: its name, in single
// quotes unless it needs none, or its number from 1.
void column_word(const CsvLook& look, char* out, std::size_t size) {
  if (!look.by_name) {
    // look.column counts from 0, so column 0 is written as 1.
    std::snprintf(out, size, "%llu", static_cast<unsigned long long>(look.column) + 1);
    return;
  }
  bool plain = true;
  for (std::size_t k = 0; k < look.name_length; ++k) {
    plain = plain && shell_plain(static_cast<unsigned char>(look.name[k]));
  }
  std::size_t at = 0;
  auto put = [&](const char* text) {
    std::size_t n = std::strlen(text);
    // A piece goes in whole or not at all, which keeps a byte free for the final NUL.
    if (at + n + 1 > size) return;
    std::memcpy(out + at, text, n);
    at += n;
  };
  if (!plain) put("'");
  for (std::size_t k = 0; k < look.name_length; ++k) {
    char c[2] = {look.name[k], '\0'};
    // A single quote can't stand inside single quotes: close them, add an escaped one, open them
    // again. The name it's comes out as 'it'\''s'.
    put(c[0] == '\'' ? "'\\''" : c);
  }
  if (!plain) put("'");
  out[at] = '\0';
}

// Each option brings its own leading space, as it is joined straight onto the column. The
// semicolon and bar are quoted because a shell would end the command or start a pipe there.
const char* delimiter_option(char delimiter) {
  switch (delimiter) {
    case ';': return " --delimiter ';'";
    case '\t': return " --delimiter tab";
    case '|': return " --delimiter '|'";
    default: return "";
  }
}

}  // namespace

void csv_hint(const CsvLook& look, const CsvHeader& names, HintFor who, char* out,
              std::size_t size) {
  // The first names, cut to about a line.
  char shown[128];
  header_names(names, shown, sizeof shown);
  constexpr const char* kLooks = "the first line looks like a CSV header";
  constexpr const char* kRead = "each line is checked whole as one number";
  if (who == HintFor::vekscan) {
    // Room for the worst name: four bytes for each quote in it, then the outer quotes and the NUL.
    char column[4 * sizeof look.name + 8];
    column_word(look, column, sizeof column);
    std::snprintf(out, size, "%s (%s): %s; to check one column, use -c %s%s", kLooks, shown,
                  kRead, column, delimiter_option(look.delimiter));
    return;
  }
  char column[sizeof look.name + 24];
  if (look.by_name) {
    std::snprintf(column, sizeof column, "\"%.*s\"", static_cast<int>(look.name_length),
                  look.name);
  } else {
    std::snprintf(column, sizeof column, "%llu", static_cast<unsigned long long>(look.column) + 1);
  }
  if (look.delimiter == ',') {
    std::snprintf(out, size, "%s (%s): %s; to check one column, enter %s as the CSV column",
                  kLooks, shown, kRead, column);
  } else {
    std::snprintf(out, size,
                  "%s (%s): %s; the page reads CSV with commas between fields: to check one "
                  "column, save the file so and enter %s as the CSV column",
                  kLooks, shown, kRead, column);
  }
}

void not_utf8_hint(std::uint64_t records, HintFor who, char* out, std::size_t size) {
  auto n = static_cast<unsigned long long>(records);
  // Only 1 takes the singular.
  const char* records_had = records == 1 ? "record had" : "records had";
  const char* then = who == HintFor::vekscan
                         ? "use --encoding latin1 or --encoding cp1252"
                         : "choose Latin-1 or Windows-1252 as the encoding";
  std::snprintf(out, size,
                "%llu %s bytes that are not UTF-8, shown as U+FFFD: if the input is Latin-1 or "
                "Windows-1252, %s",
                n, records_had, then);
}
