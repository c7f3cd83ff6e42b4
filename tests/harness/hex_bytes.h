// Bytes as lowercase hexadecimal, two digits each: how the harness's tools
// print texts whose code page 1250 bytes the tests compare.
#pragma once

#include <string>

inline std::string HexBytes(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) {
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  return hex;
}
