#include "number/fields.h"

#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>

#include "number/digits.h"

namespace {

std::int16_t digit(char c) { return static_cast<std::int16_t>(c - '0'); }

// Ten and above for a byte that is no ASCII digit.
unsigned digit_value(char c) { return static_cast<unsigned char>(c) - unsigned{'0'}; }

}  // namespace

NumberFields compute_fields(const char* nine_digits) {
  assert(std::strlen(nine_digits) == kNumberDigits);
  const char* d = nine_digits;
  NumberFields fields;
  fields.area = static_cast<std::int16_t>(100 * digit(d[0]) + 10 * digit(d[1]) + digit(d[2]));
  fields.group = static_cast<std::int16_t>(10 * digit(d[3]) + digit(d[4]));
  // What reading the four digits as a decimal field gives.
  fields.serial = static_cast<std::int16_t>(1000 * digit(d[5]) + 100 * digit(d[6]) +
                                            10 * digit(d[7]) + digit(d[8]));
  return fields;
}

namespace {

// Whether each of the eight bytes of word is an ASCII digit: its high half
// is 3, and adding 6 leaves it 3 (no byte above '9' carries out of its low
// half, and no byte with a high half of 3 carries into the next).
bool eight_digits(std::uint64_t word) {
  constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0ULL;
  constexpr std::uint64_t kThrees = 0x3030303030303030ULL;
  constexpr std::uint64_t kSixes = 0x0606060606060606ULL;
  return (word & kHigh) == kThrees && ((word + kSixes) & kHigh) == kThrees;
}

// A common spelling's nine digits, each byte its value: the first eight in
// *v, the first lowest, and the last in *last. False for any other text.
bool common_spelling_digits(const char* text, std::size_t length, std::uint64_t* v,
                            unsigned* last) {
  bool separated;
  if (length == kNumberDigits) {
    separated = false;
  } else if (length == kNumberDigits + 2 && digit_value(text[3]) >= 10 && text[3] != '\0' &&
             digit_value(text[6]) >= 10 && text[6] != '\0') {
    separated = true;
  } else {
    return false;
  }
  if constexpr (std::endian::native == std::endian::little) {
    // The first eight digits packed in a word, the first lowest, in
    // registers: a word read back from the bytes' copies would wait on
    // their stores. The serial is the text's last four bytes either way.
    std::uint64_t start;
    std::uint32_t serial;
    std::memcpy(&start, text, 8);
    std::memcpy(&serial, text + length - 4, 4);
    std::uint64_t group = start >> (separated ? 32 : 24) & 0xFFFF;
    std::uint64_t first_eight =
        (start & 0xFFFFFF) | group << 24 | (std::uint64_t{serial} & 0xFFFFFF) << 40;
    *last = (serial >> 24) - unsigned{'0'};
    if (!eight_digits(first_eight) || *last >= 10) return false;
    *v = first_eight - 0x3030303030303030ULL;
  } else {
    char d[kNumberDigits];
    std::memcpy(d, text, 3);
    std::memcpy(d + 3, text + 3 + separated, 2);
    std::memcpy(d + 5, text + length - 4, 4);
    for (char c : d) {
      if (digit_value(c) >= 10) return false;
    }
    *v = 0;
    for (int k = 0; k < 8; ++k) *v |= std::uint64_t{digit_value(d[k])} << (8 * k);
    *last = digit_value(d[8]);
  }
  return true;
}

int digit_byte(std::uint64_t word, int k) { return static_cast<int>(word >> (8 * k) & 0xFF); }

}  // namespace

bool common_spelling_fields(const char* text, std::size_t length, NumberFields* fields) {
  std::uint64_t v;
  unsigned last;
  if (!common_spelling_digits(text, length, &v, &last)) return false;
  // Each byte ten times its digit and the next (at most 99: nothing carries).
  std::uint64_t pairs = v * 10 + (v >> 8);
  fields->area = static_cast<std::int16_t>(10 * digit_byte(pairs, 0) + digit_byte(v, 2));
  fields->group = static_cast<std::int16_t>(digit_byte(pairs, 3));
  fields->serial = static_cast<std::int16_t>(100 * digit_byte(pairs, 5) + 10 * digit_byte(v, 7) +
                                             static_cast<int>(last));
  return true;
}

bool common_spelling_slot(const char* text, std::size_t length, int* slot, bool* serial_zero) {
  std::uint64_t v;
  unsigned last;
  if (!common_spelling_digits(text, length, &v, &last)) return false;
  // Pairs of digits in 16-bit lanes, then the first four digits in one.
  std::uint64_t pairs = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFULL;
  std::uint64_t fours = pairs * 100 + (pairs >> 16);
  *slot = static_cast<int>(fours & 0xFFFF) * 10 + digit_byte(v, 4);  // area * 100 + group
  *serial_zero = ((v >> 40) | last) == 0;
  return true;
}

unsigned failed_field_rules(const NumberFields& fields) {
  // Without branches: whether a number passes is as good as random.
  unsigned failed = ((fields.area == 0) | (fields.area > kHighestArea)) ? kAreaRule : 0;
  failed |= fields.group == 0 ? kGroupRule : 0;
  failed |= fields.serial == 0 ? kSerialRule : 0;
  return failed;
}

std::int16_t apply_field_rules(const NumberFields& fields) {
  return failed_field_rules(fields) == 0 ? 1 : 0;
}
