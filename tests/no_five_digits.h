#pragma once

// A masked row or message shows no number: no field of it holds five of a
// number's digits in a row.

#include <string>
#include <vector>

// Fails the test, naming what, where a field of text (its digits, between
// tabs, commas and line feeds) holds five digits in a row of one of numbers.
void expect_no_five_digits(const std::string& text, const std::vector<std::string>& numbers,
                           const std::string& what);
