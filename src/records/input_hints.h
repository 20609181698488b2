#pragma once

// The warnings a run gives at its end when its input looks read the wrong
// way: lines that look like CSV with a header, and bytes that are not UTF-8
// read as UTF-8. The words are here, for vekscan and the page alike; each
// tells how to read the input otherwise in its own terms.

#include <cstddef>
#include <cstdint>

#include "header_look.h"
#include "input.h"

enum class HintFor { vekscan, page };

// "the first line looks like a CSV header (id, name, ssn): each line is
// checked whole as one number; to check one column, use -c ssn". Always
// ends with a NUL.
void csv_hint(const CsvLook& look, const CsvHeader& names, HintFor who, char* out,
              std::size_t size);

// "N records had bytes that are not UTF-8 (shown as U+FFFD): ...". Always
// ends with a NUL.
void not_utf8_hint(std::uint64_t records, HintFor who, char* out, std::size_t size);
