#pragma once

#include <cstdio>
#include <string>

// Prints VEKHIGH.DAT or VEKWHEN.DAT, told apart by name, as text with one
// line per entry or record. False, with *error set, when it cannot.
bool dump_data_file(const std::string& path, std::FILE* out, std::string* error);
