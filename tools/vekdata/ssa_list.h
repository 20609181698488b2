#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Area numbers as SSA writes them: three digits.
inline constexpr int kAreaSlots = 1000;

// One of SSA's monthly "highest group issued" lists.
struct SsaList {
  std::string file;
  int date;                                  // yyyymmdd, from the "AS OF m/dd/yy" line
  std::array<std::int16_t, kAreaSlots> high; // each area's high group; 0 when not named
  std::array<int, kAreaSlots> line;          // the line that names the area
};

// Reads a list as SSA published it: a line holding "AS OF m/dd/yy", prose,
// and lines of pairs "AAA GG", each group perhaps marked with an asterisk,
// separated by spaces and tabs; CRLF or LF line ends. False, with *error
// naming the file and the line, for a list without a date, with a malformed
// pair or with an area twice.
bool parse_ssa_list(std::string_view text, const std::string& file, SsaList* list,
                    std::string* error);

// Reads the file and parses it.
bool read_ssa_list(const std::string& path, SsaList* list, std::string* error);
