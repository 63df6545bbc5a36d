#pragma once
// Compares byte strings of any size without printing them whole: a failure names both sizes and
// the first offset where they differ, with a few bytes around it.

#include <gtest/gtest.h>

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

// EXPECT_TRUE(SameBytes(actual, expected))
inline testing::AssertionResult SameBytes(std::string_view actual, std::string_view expected) {
  const auto [a, e] = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
  if (a == actual.end() && e == expected.end()) return testing::AssertionSuccess();
  const std::size_t at = static_cast<std::size_t>(a - actual.begin());
  return testing::AssertionFailure()
         << "sizes " << actual.size() << " (actual) and " << expected.size()
         << " (expected); first difference at offset " << at
         << "\n  actual:  " << HexAround(actual, at) << "\n  expected:" << HexAround(expected, at);
}

}  // namespace test_support
