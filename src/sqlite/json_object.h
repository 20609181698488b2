#pragma once

// Reading back a flat JSON object, as vekscan's row writer writes a JSON
// line: each key and its value, a string decoded, null, true or false, and
// an array (or a number) kept as its JSON text.

#include <cstddef>

enum class JsonKind { text, null, truth, falsity };

struct JsonMember {
  std::size_t key, key_length;  // in out, decoded
  JsonKind kind;
  std::size_t value, length;    // a text's, in out
};

// Reads the object of the length bytes at json into members (at most most
// of them), its keys and texts decoded into out, which has room for length
// bytes. How many members it has; -1 when it is no such object, or has more.
long read_json_object(const char* json, std::size_t length, JsonMember* members,
                      std::size_t most, char* out);
