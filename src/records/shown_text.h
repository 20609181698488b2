#pragma once

// Texts of the input shown in a message: no control byte and no byte that
// is not UTF-8 reaches the terminal as it is.

#include <cstddef>
#include <cstdint>

#include "input.h"

// The header's names for a message, "id, name, ssn": cut to fit size with
// "...", each shown safely (a control byte or a byte that is not UTF-8 as
// \xNN). Always ends with a NUL.
void header_names(const CsvHeader& header, char* out, std::size_t size);

// text[0, length) shown the same way.
void shown_text(const unsigned char* text, std::size_t length, char* out, std::size_t size);

// Why a column asked for by name is not in the file, for a message: "no
// column named NAME; the columns are: ...", or that it has no header.
// Always ends with a NUL.
void missing_column(const CsvHeader& header, const char* missing, char* out, std::size_t size);

// Where a CSV record's quote is still open at the end of the input, for a
// message: "FILE:LINE: unclosed quote", or "line LINE: unclosed quote"
// when file is nullptr. Always ends with a NUL.
void unclosed_quote(const char* file, std::uint64_t line, char* out, std::size_t size);
