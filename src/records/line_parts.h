#pragma once

// A regular file's lines read in parts, each by its own worker, at once.
// Part k holds the lines that start in [k * kPartBytes, (k + 1) * kPartBytes)
// of the file (the first part from where the one reader left off): where
// its first line starts, and how many start in it, each part finds from its
// own bytes, so that the parts need one another only for their first line's
// number. Its lines come out in blocks as the line reader's do, record for
// record.

#include <cstddef>
#include <cstdint>

#include "input.h"

#ifndef VEKSCAN_PART_BYTES
#define VEKSCAN_PART_BYTES (4 * kBlockBytes)
#endif
inline constexpr std::size_t kPartBytes = VEKSCAN_PART_BYTES;

// A part's bytes: the one before it, its own, and a block's past its end
// for its last line, whose record is at most a block of it.
inline constexpr std::size_t kPartRoom = 1 + kPartBytes + kBlockBytes + 1;

struct LinePart {
  const unsigned char* bytes;  // read from the file
  std::size_t size;
  bool file_ended;             // bytes reach the end of the file
  std::size_t pos;             // the next line's start in bytes
  std::uint64_t lines;         // of the part's lines, those not yet in a block
};

// The part's lines in bytes[0, size), read from the file: those that start in
// [start, end), where start is a line's start when start_known, else one
// when the byte before it, bytes[start - 1], ends a line.
void find_part_lines(const unsigned char* bytes, std::size_t size, bool file_ended,
                     std::size_t start, std::size_t end, bool start_known, LinePart* part);

// Fills *block with the part's next lines, from line first_line on, at most
// most of them, as read_line_block would; false when none is left.
bool next_part_block(LinePart* part, std::uint64_t first_line, std::size_t most, Block* block);
