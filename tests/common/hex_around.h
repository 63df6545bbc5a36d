#pragma once
// A few bytes of a byte string in hex around one offset, which is bracketed: for reporting where
// two large byte strings differ without printing them whole.

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

namespace test_support {

inline std::string HexAround(std::string_view bytes, std::size_t at) {
  constexpr std::size_t kAround = 8;
  const std::size_t from = at > kAround ? at - kAround : 0;
  const std::size_t to = std::min(bytes.size(), at + kAround);
  std::string hex;
  for (std::size_t i = from; i < to; ++i) {
    char byte[8];
    std::snprintf(byte, sizeof byte, i == at ? "[%02x]" : " %02x",
                  static_cast<unsigned>(static_cast<unsigned char>(bytes[i])));
    hex += byte;
  }
  return hex.empty() ? "(end)" : hex;
}

}  // namespace test_support
