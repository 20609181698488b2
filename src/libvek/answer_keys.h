#pragma once

// A tally of many numbers' answers, as vekscan -q counts them: a number in
// a common spelling is answered by one table read, in a byte, its key,
// that holds all a tally counts of its answer. Not part of libvek's
// interface.

#include <cstddef>
#include <cstdint>

#include "number/fields.h"
#include "vek/vek.h"

// A key: the answer's reasons (VEK_AREA to VEK_POCKETBOOK) in its low bits,
// today above them.
inline constexpr unsigned kKeyTodayShift = 5;
inline constexpr unsigned kAnswerKeys = 256;

// Each area and group's key, for its numbers with a serial but 0000.
struct AnswerKeys {
  std::uint8_t slots[1000 * kGroupSlots];
};

// Fills *keys from the answers vek_check and vek_date_answer give.
void fill_answer_keys(const vek_data* data, AnswerKeys* keys);

// The key of text's answer, as vek_check and vek_date_answer give it; false
// when text is no common spelling, or its answer is not one the table holds
// (a serial of 0000, an area and group some pocketbook number has): those
// are checked whole.
bool quick_answer_key(const AnswerKeys& keys, const char* text, std::size_t length,
                      unsigned* key);

// The answer a key stands for, as far as it holds it: verdict, reasons and
// today.
void key_answer(unsigned key, vek_answer* answer, vek_dating* dating);
