// The code-page decision's room, as the 32-bit program holds it: for each shape of text, a million
// units and more (where a product of sizes in 32 bits would wrap), the blocks the converted text
// is held in and the largest amount held at once, against the text it ends with. Every allocation
// goes through the counting operator new.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "counting_new.h"
#include "platform/clipbrd.h"

namespace {

constexpr std::size_t kUnits = std::size_t{1} << 22;
constexpr std::size_t kPiece = kExactAnsiPieceUnits;

// So many units of the pattern over and over.
struct TextRun {
  std::size_t units;
  std::u16string_view pattern;
};

std::u16string TextOf(const std::vector<TextRun>& runs) {
  std::u16string text;
  for (const TextRun& run : runs) {
    for (std::size_t left = run.units; left > 0;) {
      const std::size_t units = std::min(left, run.pattern.size());
      text.append(run.pattern.substr(0, units));
      left -= units;
    }
  }
  return text;
}

std::string Listed(const std::vector<std::size_t>& sizes) {
  std::string listed;
  for (std::size_t size : sizes) listed += (listed.empty() ? "" : ", ") + std::to_string(size);
  return listed;
}

// Held once, never moved: in exactly its size, or at most an eighth more. Moved: a handful of
// times, not once a piece, and under twice it at the largest moment.
enum class Held { kExactly, kAnEighthMore, kMovedUnderTwice };
constexpr std::size_t kMostMoves = 3;

TEST(TextGrowth, TheConvertedTextIsHeldAsPromisedForEachShape) {
  // Rows of the kind a spreadsheet copies: Japanese cells, digits, tabs and CR LF.
  constexpr std::u16string_view rows = u"\u8868\u30BD\u6771\u4EAC\t12345\t\uFF71\uFF72\uFF73\r\n";
  constexpr std::u16string_view katakana = u"\uFF71", kanji = u"\u8868";
  // 1.5 bytes a unit; then 1.6 (8 in 5 units, a period that divides no piece): a little wider.
  constexpr std::u16string_view bothInTurn = u"\uFF71\u8868";
  constexpr std::u16string_view aLittleWider = u"\u8868\u8868\u8868\uFF71\uFF72";
  // 1.25, 1.5 and 1.75 bytes a unit, in periods of 4 that the pieces do not follow.
  constexpr std::u16string_view aQuarterKanji = u"\u8868\uFF71\uFF72\uFF73";
  constexpr std::u16string_view threeQuartersKanji = u"\u8868\u8868\u8868\uFF71";
  const struct {
    const char* shape;
    unsigned int codePage;
    unsigned int maxCharSize;
    std::vector<TextRun> runs;
    Held held;
  } cases[] = {
      {"one-byte characters in a code page of them", 1252, 1, {{kUnits, u"\u00E9"}}, Held::kExactly},
      {"one-byte characters (half-width)", 932, 2, {{kUnits, katakana}}, Held::kAnEighthMore},
      {"two-byte characters (kanji)", 932, 2, {{kUnits, kanji}}, Held::kAnEighthMore},
      {"both in turn", 932, 2, {{kUnits, bothInTurn}}, Held::kAnEighthMore},
      {"a rest a little wider than its start", 932, 2, {{kPiece, bothInTurn}, {kUnits, aLittleWider}},
       Held::kAnEighthMore},
      {"rows of Japanese and ASCII", 932, 2, {{kUnits, rows}}, Held::kAnEighthMore},
      {"turning narrower", 932, 2, {{kPiece, kanji}, {kUnits, katakana}}, Held::kMovedUnderTwice},
      {"a piece of one-byte, then two-byte", 932, 2, {{kPiece, katakana}, {kUnits, kanji}},
       Held::kMovedUnderTwice},
      {"ASCII, then rows from a quarter on", 932, 2, {{kUnits / 4, u"a"}, {kUnits, rows}},
       Held::kMovedUnderTwice},
      {"wider by degrees", 932, 2,
       {{kUnits / 4 + 1, katakana},
        {kUnits / 4, aQuarterKanji},
        {kUnits / 4, bothInTurn},
        {kUnits / 4, threeQuartersKanji}},
       Held::kMovedUnderTwice},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.shape << " in code page " << c.codePage);
    const std::u16string text = TextOf(c.runs);
    const std::size_t before = counting_new::Held();
    counting_new::Watch();
    const std::optional<AnsiString> decided = ExactAnsiTextIn(text, c.codePage);
    const std::size_t largest = counting_new::LargestHeld() - before;
    const std::vector<std::size_t> blocks = counting_new::BlocksAllocated();
    ASSERT_TRUE(decided.has_value());
    // The piece buffer first, then each block the text was held in, its NUL included.
    ASSERT_FALSE(blocks.empty());
    ASSERT_EQ(blocks.front(), kPiece * c.maxCharSize) << "blocks " << Listed(blocks);
    const std::vector<std::size_t> textBlocks(blocks.begin() + 1, blocks.end());
    const std::size_t size = decided->size(), heldAtOnce = largest - blocks.front();
    const std::string figures = "converted " + std::to_string(size) + ", held at once " +
                                std::to_string(heldAtOnce) + ", in blocks " + Listed(textBlocks);
    switch (c.held) {
      case Held::kExactly:
        EXPECT_EQ(textBlocks.size(), 1u) << figures;
        EXPECT_EQ(heldAtOnce, size + 1) << figures;
        break;
      case Held::kAnEighthMore:
        EXPECT_EQ(textBlocks.size(), 1u) << figures;
        EXPECT_LE(heldAtOnce, size + size / 8 + 1) << figures;
        break;
      case Held::kMovedUnderTwice:
        EXPECT_LE(textBlocks.size(), 1 + kMostMoves) << figures;
        EXPECT_LT(heldAtOnce, 2 * size) << figures;
        break;
    }
    std::printf("%-44s %s\n", c.shape, figures.c_str());
  }
}

}  // namespace
