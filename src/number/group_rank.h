#pragma once

#include <cstdint>

// Position of group g in the order groups are issued within an area: odd
// 01-09, even 10-98, even 02-08, odd 11-99. Values above 99 follow the same
// rules. Defined for g >= 0.
std::int16_t group_rank(std::int16_t g);
