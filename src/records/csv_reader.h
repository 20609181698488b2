#pragma once

// What the line reader takes of the CSV reader's.

#include "input.h"

// Fills *block with records: CSV ones, or with lines each line as one (a
// record of one field, no quotes), as text converted a byte at a time is
// split.
bool read_split_records(InputFile* input, const CsvColumn& column, bool lines, Block* block);
