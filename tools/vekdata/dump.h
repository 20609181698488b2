#pragma once

#include <cstdio>
#include <string>

// Prints a high-group table or a year table as text, one line per entry or
// record: told apart by the file's name when it is VEKHIGH.DAT or
// VEKWHEN.DAT, else by its content. False, with *error set, when the file
// cannot be read.
bool dump_data_file(const std::string& path, std::FILE* out, std::string* error);
