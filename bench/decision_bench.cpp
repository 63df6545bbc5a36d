// Prints what the code-page decision holds at its largest moment, beside the text it ends with,
// and how long it takes, for texts of a few shapes. Every allocation goes through the counting
// operator new: the decision's strings and its piece buffer are all it allocates.
//   morvel_decision_bench [MiB]   (of UTF-16 text; 200 by default, 100 Mi units)
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "counting_new.h"
#include "platform/clipbrd.h"

namespace {

double MiB(double bytes) {
  return bytes / (1024.0 * 1024.0);
}

// A text of `units` units: the pattern over and over, or `first` units of `head` before it.
std::u16string Text(std::size_t units, std::u16string_view pattern, std::size_t first = 0,
                    char16_t head = 0) {
  std::u16string text(std::min(first, units), head);
  text.reserve(units);
  while (text.size() < units) {
    text.append(pattern.substr(0, std::min(pattern.size(), units - text.size())));
  }
  return text;
}

void Measure(const char* shape, unsigned int codePage, const std::u16string& text) {
  using Clock = std::chrono::steady_clock;
  constexpr int kRounds = 3;
  double bestMs = 1e300;
  std::size_t size = 0, room = 0, most = 0;
  for (int round = 0; round < kRounds; ++round) {
    const std::size_t before = counting_new::Held();
    counting_new::Watch();
    const auto start = Clock::now();
    const std::optional<AnsiString> decided = ExactAnsiTextIn(text, codePage);
    bestMs =
        std::min(bestMs, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    if (!decided) {
      std::printf("%-36s does not fit code page %u\n", shape, codePage);
      return;
    }
    size = decided->size();
    room = decided->capacity();
    most = counting_new::LargestHeld() - before;
  }
  std::printf("%-36s %5u %8.1f MiB %8.1f MiB %8.1f MiB  %.3f x  %8.1f ms\n", shape, codePage,
              MiB(double(size)), MiB(double(room)), MiB(double(most)), double(most) / double(size),
              bestMs);
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t units = (argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200) << 19;
  std::printf("code-page decision of %zu Ki units; best of 3 rounds\n", units >> 10);
  std::printf("%-36s %5s %12s %12s %12s  %7s  %11s\n", "text", "cp", "converted", "room at end",
              "largest held", "of text", "time");
  // Rows of the kind a spreadsheet copies: Japanese cells, digits, tabs and CR LF.
  const std::u16string_view rows = u"\u8868\u30bd\u6771\u4eac\t12345\t\uff71\uff72\uff73\r\n";
  Measure("rows of Japanese and ASCII", 932, Text(units, rows));
  Measure("one-byte characters (half-width)", 932, Text(units, u"\uff71"));
  Measure("two-byte characters (kanji)", 932, Text(units, u"\u8868"));
  Measure("a piece of one-byte, then kanji", 932,
          Text(units, u"\u8868", kExactAnsiPieceUnits, u'\uff71'));
  Measure("ASCII, then rows from a quarter on", 932, Text(units, rows, units / 4, u'a'));
  Measure("one-byte characters (e acute)", 1252, Text(units, u"\u00e9"));
  return 0;
}
