#pragma once

#include <cstdio>
#include <string>

// Checks the four data files in dir against their formats and ordering rules
// and prints each problem to out with its file and line or offset. Returns
// the number of problems.
int check_data_dir(const std::string& dir, std::FILE* out);
