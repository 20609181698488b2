#pragma once

#include <cstddef>
#include <cstdint>

// The highest area number the field rules accept.
inline constexpr std::int16_t kHighestArea = 728;

struct NumberFields {
  std::int16_t area;    // digits 1 to 3
  std::int16_t group;   // digits 4 and 5
  std::int16_t serial;  // digits 6 to 9
};

// Splits a string of exactly nine ASCII digits into its fields.
NumberFields compute_fields(const char* nine_digits);

// The fields of a text of length bytes spelt "ddd-dd-dddd", with any byte
// but a digit or NUL between the fields, or "ddddddddd": the spellings most
// texts have, read without a pass over each byte. False for any other text;
// when true, the fields are those its digits give.
bool common_spelling_fields(const char* text, std::size_t length, NumberFields* fields);

// Groups 00 to 99: an area's slots in a table of areas and groups.
inline constexpr int kGroupSlots = 100;

// The same spellings, read for such a table: *slot is the area times
// kGroupSlots plus the group, *serial_zero whether the serial is 0000.
bool common_spelling_slot(const char* text, std::size_t length, int* slot, bool* serial_zero);

// The field rules, each a bit of what failed_field_rules returns.
inline constexpr unsigned kAreaRule = 1;    // area 000, or above kHighestArea
inline constexpr unsigned kGroupRule = 2;   // group 00
inline constexpr unsigned kSerialRule = 4;  // serial 0000

// Every field rule that rejects the number; 0 when none does.
unsigned failed_field_rules(const NumberFields& fields);

// 1 when no field rule rejects the number, 0 otherwise: the starting value of
// the run's is_valid flag.
std::int16_t apply_field_rules(const NumberFields& fields);
