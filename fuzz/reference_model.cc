/*
 * Pure functions over whole strings and integers, from which the fuzz targets build the answers
 * they expect. Raw list bytes pass through text_mode_bytes and then examined_lines; a lookup may
 * then trim a line at its NUL and read numbers from it. Apart from a rank table built on first
 * use, nothing is kept between calls.
 */
#include "reference_model.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::size_t kPiece = 127;

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

std::string text_mode_bytes(std::string_view raw) {
  std::string text;
  for (char c : raw) {
    if (c == '\x1a') break;
    if (c != '\r') text += c;
  }
  return text;
}

std::vector<std::string> examined_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t feed = text.find('\n', at);
    std::size_t end = feed == std::string_view::npos ? text.size() : feed + 1;
    bool ended_by_feed = feed != std::string_view::npos;
    for (; at < end; at += kPiece) {
      std::string_view piece = text.substr(at, std::min(kPiece, end - at));
      // 200 characters without a feed give one piece of 127, and the other 73 are dropped; with a
      // feed, the second piece holds 74.
      if (piece.size() < kPiece && !ended_by_feed) return lines;
      lines.emplace_back(piece);
      if (piece.size() < kPiece) break;
    }
    // The break on a short piece leaves at before end; without this step the same line would be
    // cut again.
    at = std::max(at, end);
  }
  return lines;
}

std::string_view up_to_nul(std::string_view text) {
  return text.substr(0, text.find('\0'));
}

std::int16_t model_decimal_field(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && is_space(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  std::uint32_t value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    // Reducing at each digit keeps the low 16 bits without overflow, however long the digits:
    // "40000" ends as -25536.
    value = (value * 10 + static_cast<std::uint32_t>(text[at] - '0')) % 65536;
  }
  if (negative) value = (65536 - value) % 65536;
  return static_cast<std::int16_t>(value >= 32768 ? static_cast<int>(value) - 65536
                                                  : static_cast<int>(value));
}

int model_group_rank(int group) {
  // Groups past 99 go by the same even/odd rule; the rest by their place in
  // the issuing order, walked once.
  if (group > 99) return group % 2 == 0 ? group / 2 : (group - 1) / 2 + 49;
  static const std::array<int, 100> rank_of = [] {
    std::array<int, 100> ranks{};
    int rank = 0;
    for (int g = 1; g <= 9; g += 2) ranks[g] = rank++;
    for (int g = 10; g <= 98; g += 2) ranks[g] = rank++;
    for (int g = 2; g <= 8; g += 2) ranks[g] = rank++;
    for (int g = 11; g <= 99; g += 2) ranks[g] = rank++;
    // Group 0 is outside the walk, so it takes 98's rank, 49, rather than tying with group 1 at 0.
    ranks[0] = ranks[98];
    return ranks;
  }();
  return group >= 0 ? rank_of[group] : -1;
}

int model_full_year(int two_digits) {
  // 36 gives 1936 and 35 gives 2035; the range is not checked here.
  return two_digits >= 36 ? 1900 + two_digits : 2000 + two_digits;
}
