// Finding the next free capture name in a folder that already holds many captures: one listing of
// the folder against one request per name, as it was done before. Prints the time per search and
// the file-system requests each made, counted through the layer's seams (on a share, each request
// may be a round trip).
// (FindNextFileW calls are mostly served from the large fetch's buffer, not one round trip each.)
//   morvel_name_search_bench FOLDER...   (each holding temp1.csv to tempN.csv)
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "capture_files.h"
#include "file_request_counter.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Measured {
  double bestMs;
  long long number;
  long attributes, listings, nexts;
};

template <class Search>
Measured Measure(Search search) {
  constexpr int kRounds = 3;
  Measured measured{1e300, 0, 0, 0, 0};
  for (int round = 0; round < kRounds; ++round) {
    FileRequestCounter::Reset();
    const auto start = Clock::now();
    measured.number = search();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    measured.bestMs = std::min(measured.bestMs, ms);
    measured.attributes = FileRequestCounter::attributes;
    measured.listings = FileRequestCounter::listings;
    measured.nexts = FileRequestCounter::nexts;
  }
  return measured;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: morvel_name_search_bench FOLDER...\n");
    return 2;
  }
  const FileRequestCounter requests;

  std::printf("%-9s | %-38s | %-46s\n", "captures", "one request per name (before)",
              "one listing (now)");
  std::printf("%-9s | %10s %27s | %10s %35s\n", "present", "per search", "requests", "per search",
              "requests");
  for (int i = 1; i < argc; ++i) {
    std::wstring directory(argv[i], argv[i] + std::strlen(argv[i]));
    if (directory.back() != L'\\') directory += L'\\';
    const Measured before = Measure([&] { return FirstFreeCaptureNumberByTesting(directory, 1); });
    const Measured now = Measure([&] { return FirstFreeCaptureNumber(directory); });
    char beforeRequests[64], nowRequests[64];
    std::snprintf(beforeRequests, sizeof beforeRequests, "%ld GetFileAttributesW",
                  before.attributes);
    std::snprintf(nowRequests, sizeof nowRequests, "%ld FindFirstFileExW + %ld FindNextFileW",
                  now.listings, now.nexts);
    std::printf("%-9lld | %7.2f ms %27s | %7.2f ms %35s%s\n", now.number - 1, before.bestMs,
                beforeRequests, now.bestMs, nowRequests,
                before.number == now.number ? "" : "  (THE TWO DIFFER)");
  }
  return 0;
}
