#pragma once
// What the fuzz targets check: a failed check reports where it failed and, for byte strings, their
// sizes and first difference (never the whole data), then aborts, which libFuzzer takes as a
// finding and saves the input for.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "hex_around.h"

#define FUZZ_CHECK(condition)                                                            \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (false)

#define FUZZ_CHECK_SAME(got, wanted) fuzz_check::Same((got), (wanted), __FILE__, __LINE__)

namespace fuzz_check {

inline void Same(const std::string& got, const std::string& wanted, const char* file, int line) {
  if (got == wanted) return;
  const std::size_t at = static_cast<std::size_t>(
      std::mismatch(got.begin(), got.end(), wanted.begin(), wanted.end()).first - got.begin());
  std::fprintf(stderr,
               "%s:%d: got %zu bytes, wanted %zu; first difference at offset %zu\n  got:   %s\n  "
               "wanted:%s\n",
               file, line, got.size(), wanted.size(), at, test_support::HexAround(got, at).c_str(),
               test_support::HexAround(wanted, at).c_str());
  std::abort();
}

}  // namespace fuzz_check
