// The line list saved to real files: large text exactly, no file without a write block, a write
// failure part-way, and the line-break scan this processor gets.
#include <gtest/gtest.h>

#include <limits>

#include "platform/classes.h"
#include "platform/exceptions.h"
#include "platform/line_breaks.h"
#include "support.h"

using namespace test_support;

namespace {

TEST(LineList, SavesLargeTextExactlyToARealFile) {
  ScratchDir dir;
  std::string text;
  for (int row = 0; text.size() < (3u << 20); ++row) {
    text += "row" + std::to_string(row) + ",\x95\x5c,\t" + std::string(row % 97, 'x');
    static const char* const kBreaks[] = {"\n", "\r\n", "\r", "\n\r"};
    text += kBreaks[row % 4];
  }
  text += "last line without a break";
  TStringList lines;
  lines.SetText(text);
  lines.SaveToFile(dir / L"big.csv");
  EXPECT_TRUE(SameBytes(ReadBytes(dir / "big.csv"), ExpectedFileBytes(text)));
}

TEST(LineList, NoWriteBlockMeansNoFile) {
  ScratchDir dir;
  TStringList lines;
  lines.SetText("text");
  lines.SetWriteBlockSize(std::numeric_limits<std::size_t>::max());
  EXPECT_THROW(lines.SaveToFile(dir / L"temp1.csv"), EOutOfMemory);
  EXPECT_EQ(ListFiles(dir.Path(), "*"), std::vector<std::string>{}) << "no empty file left behind";
}

TEST(LineBreaks, TheScanFollowsTheProcessor) {
  const bool sse2 = ::IsProcessorFeaturePresent(PF_XMMI64_INSTRUCTIONS_AVAILABLE) != FALSE;
  EXPECT_EQ(ActiveByteScan(), sse2 ? ByteScan::kSse2 : ByteScan::kScalar);
}

// Run with the file size limited (ulimit -f) to this many KiB, so that writing fails part-way.
TEST(LineList, AWriteFailureLeavesTheClosedPartialFile) {
  char limit[32] = {};
  if (!::GetEnvironmentVariableA("MORVEL_FILE_SIZE_LIMIT_KIB", limit, sizeof limit)) {
    GTEST_SKIP() << "needs a file size limit";
  }
  const std::size_t limitBytes = std::stoul(limit) * 1024;
  ScratchDir dir;
  TStringList lines;
  lines.SetText(std::string(4 * limitBytes, 'x'));
  try {
    lines.SaveToFile(dir / L"temp1.csv");
    FAIL() << "wrote past the limit";
  } catch (const EWriteError& error) {
    EXPECT_EQ(error.Message(), kWriteErrorMessage);
    EXPECT_EQ(error.FailedCall(), "WriteFile");
    EXPECT_NE(error.LastError(), 0u);
  }
  EXPECT_LE(ReadBytes(dir / "temp1.csv").size(), limitBytes);
  EXPECT_TRUE(::DeleteFileA((dir / "temp1.csv").c_str())) << "the file must have been closed";
}

}  // namespace
