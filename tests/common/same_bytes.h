#pragma once
// Compares byte strings of any size without printing them whole: a failure names both sizes and
// the first offset where they differ, with a few bytes around it.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "hex_around.h"

namespace test_support {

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
