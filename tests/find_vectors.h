// The finding vectors: texts in tests/vectors/find, each with its expected
// rows (.tsv) and redacted copies (redacted/NAME.txt, redacted/NAME.all.txt).
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

inline const std::string kFinds = VEK_SOURCE_DIR "/tests/vectors/find";

// A file's bytes, as they are.
inline std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The vectors' names (each NAME.txt's NAME), in order.
inline std::vector<std::string> texts() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(kFinds)) {
    if (entry.path().extension() == ".txt") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}
