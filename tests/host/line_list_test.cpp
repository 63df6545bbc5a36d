#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "memory_stream.h"
#include "platform/classes.h"
#include "platform/exceptions.h"
#include "platform/line_breaks.h"

namespace {

using test_support::MemoryStream;

struct FailingStream : TStream {
  void WriteBuffer(const void*, std::size_t) override { throw EWriteError(112 /* disk full */); }
};

struct BreakCase {
  std::string text;
  std::string file;
};

const std::vector<BreakCase>& BreakCases() {
  static const std::vector<BreakCase> cases = {
      {"a,b\nc,d", "a,b\r\nc,d\r\n"},
      {"a\r\n", "a\r\n"},
      {"a\rb", "a\r\nb\r\n"},
      {"\n", "\r\n"},
      {"a\n\rb", "a\r\n\r\nb\r\n"},
      {"", ""},
      {"x,y", "x,y\r\n"},
      {"x,y\r\n", "x,y\r\n"},
      {"\r", "\r\n"},
      {"\r\n\r\n", "\r\n\r\n"},
      {"\n\n", "\r\n\r\n"},
      {"a\r\r\nb", "a\r\n\r\nb\r\n"},
      {"1\t2\t3\n4\t5\t6\n", "1\t2\t3\r\n4\t5\t6\r\n"},
      // Shift-JIS text whose trail bytes are not breaks: 表 (0x95 0x5C), ソ (0x83 0x5C).
      {"\x95\x5c,\x83\x5c\n", "\x95\x5c,\x83\x5c\r\n"},
      // Lone CRs in the last byte of the first two 16-byte scan steps (bytes 1-16 and 17-32).
      {std::string(16, 'a') + "\r" + std::string(15, 'b') + "\r" + std::string(8, 'c'),
       std::string(16, 'a') + "\r\n" + std::string(15, 'b') + "\r\n" + std::string(8, 'c') +
           "\r\n"},
      // Breaks on either side of the 16-byte scan steps.
      {std::string(15, 'a') + "\r\n" + std::string(31, 'b') + "\n" + std::string(16, 'c'),
       std::string(15, 'a') + "\r\n" + std::string(31, 'b') + "\r\n" + std::string(16, 'c') +
           "\r\n"},
  };
  return cases;
}

// The text in a heap buffer of exactly its size (a string has a NUL and spare room after it), so
// that a read past its end fails under the address sanitizer.
std::string Convert(const std::string& text, std::size_t blockSize) {
  const std::unique_ptr<char[]> exact(new char[text.size()]);
  text.copy(exact.get(), text.size());
  std::vector<char> block(blockSize);
  std::string out;
  std::size_t largest = 0;
  WriteLinesWithCrLf(std::string_view(exact.get(), text.size()), block.data(), block.size(),
                     [&](const char* data, std::size_t size) {
                       largest = std::max(largest, size);
                       out.append(data, size);
                     });
  EXPECT_LE(largest, blockSize);
  return out;
}

// Every line-break test runs with each scan the processor offers: the scalar one is what a
// processor without SSE2 runs.
class LineBreaks : public testing::TestWithParam<ByteScan> {
 protected:
  void SetUp() override {
    if (!UseByteScan(GetParam())) GTEST_SKIP() << "the processor lacks this scan";
  }
  void TearDown() override { UseByteScan(active_); }

 private:
  const ByteScan active_ = ActiveByteScan();
};

INSTANTIATE_TEST_SUITE_P(Scans, LineBreaks, testing::Values(ByteScan::kScalar, ByteScan::kSse2),
                         [](const testing::TestParamInfo<ByteScan>& scan) {
                           return scan.param == ByteScan::kSse2 ? "Sse2" : "Scalar";
                         });

TEST_P(LineBreaks, EveryBreakBecomesCrLfAndTheLastLineIsEnded) {
  for (const BreakCase& c : BreakCases()) {
    // Tiny blocks put every CR LF and line across a block boundary somewhere.
    for (std::size_t blockSize : {2u, 3u, 7u, 1u << 20}) {
      EXPECT_EQ(Convert(c.text, blockSize), c.file)
          << "block " << blockSize << ", text " << testing::PrintToString(c.text);
    }
  }
}

// Every break as CR LF, the plain way: one byte at a time.
std::string ReferenceConversion(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "\r\n";
    } else {
      out += text[i];
      if (i + 1 == text.size()) out += "\r\n";
    }
  }
  return out;
}

TEST_P(LineBreaks, AgreesWithAPlainConversionOnRandomTexts) {
  std::mt19937 random(12345);
  const char alphabet[] = {'a', '\r', '\n', '\r', '\n', '\x5c'};
  for (int round = 0; round < 3000; ++round) {
    std::string text(random() % 80, ' ');
    for (char& c : text) c = alphabet[random() % sizeof alphabet];
    ASSERT_EQ(Convert(text, 5), ReferenceConversion(text)) << testing::PrintToString(text);
  }
}

// Texts of every length across a few scan steps, plain or with a break at either end, each in a
// buffer of exactly its size: a scan that reads a byte too far fails under the address sanitizer.
TEST_P(LineBreaks, ReadsNothingPastTheTextAtAnyLength) {
  for (std::size_t length = 0; length <= 64; ++length) {
    const std::string plain(length, 'a');
    for (const std::string& text :
         {plain, "\r" + plain, plain + "\r", plain + "\n", "\n" + plain + "\r\n"}) {
      ASSERT_EQ(Convert(text, 1u << 20), ReferenceConversion(text)) << testing::PrintToString(text);
    }
    const std::unique_ptr<char[]> exact(new char[length]);
    plain.copy(exact.get(), length);
    EXPECT_EQ(FindEitherByte(exact.get(), length, '\r', '\n'), length);
  }
}

TEST_P(LineBreaks, FindEitherByteFindsTheFirstOfTwo) {
  std::string text(100, 'x');
  EXPECT_EQ(FindEitherByte(text.data(), text.size(), '\r', '\n'), 100u);
  for (std::size_t at : {0u, 15u, 16u, 17u, 63u, 99u}) {
    text.assign(100, 'x');
    text[at] = '\n';
    if (at + 3 < text.size()) text[at + 3] = '\r';
    EXPECT_EQ(FindEitherByte(text.data(), text.size(), '\r', '\n'), at);
    EXPECT_EQ(FindEitherByte(text.data(), at, '\r', '\n'), at) << "must not read past the size";
  }
}

std::string ConvertUtf16(const std::u16string& text, std::size_t blockSize) {
  std::vector<char> block(blockSize);
  std::string out;
  WriteUtf16LinesAsUtf8(text, block.data(), block.size(),
                        [&](const char* data, std::size_t size) { out.append(data, size); });
  return out;
}

TEST(Utf8Lines, EncodesEveryCharacterAndBreaksLikeTheAnsiText) {
  const struct {
    std::u16string text;
    std::string file;
  } cases[] = {
      {u"a,b\nc,d", "a,b\r\nc,d\r\n"},
      {u"a\n\rb\r\n", "a\r\n\r\nb\r\n"},
      {u"", ""},
      {u"caf\u00e9", "caf\xc3\xa9\r\n"},
      {u"\u91ce\u5bb6,\u2460", "\xe9\x87\x8e\xe5\xae\xb6,\xe2\x91\xa0\r\n"},
      {u"\U00020BB7\U0001F600", "\xf0\xa0\xae\xb7\xf0\x9f\x98\x80\r\n"},
      {u"\uFFFF\u0800\u07FF", "\xef\xbf\xbf\xe0\xa0\x80\xdf\xbf\r\n"},
      // Surrogates that are not half of a pair, at the start, in the middle and at the end.
      {std::u16string{0xDFB7, u'a', 0xD842, u'\n', 0xD842},
       "\xef\xbf\xbd"
       "a\xef\xbf\xbd\r\n\xef\xbf\xbd\r\n"},
      {std::u16string{0xD842, 0xD842, 0xDFB7}, "\xef\xbf\xbd\xf0\xa0\xae\xb7\r\n"},
  };
  for (const auto& c : cases) {
    for (std::size_t blockSize : {2u, 3u, 1u << 20}) {
      EXPECT_EQ(ConvertUtf16(c.text, blockSize), c.file) << "block " << blockSize;
    }
  }
}

TEST(LineList, SavesUnicodeTextAsUtf8AfterAByteOrderMark) {
  TStringList lines;
  lines.SetUnicodeText(u"\u91ce\nx");
  MemoryStream stream;
  lines.SaveToStream(stream);
  EXPECT_EQ(stream.bytes, "\xef\xbb\xbf\xe9\x87\x8e\r\nx\r\n");
  lines.SetUnicodeText(u"");
  MemoryStream empty;
  lines.SaveToStream(empty);
  EXPECT_EQ(empty.bytes, "") << "no text, no bytes";
}

TEST(LineList, SavesTheTextAsCrLfLines) {
  TStringList lines;
  lines.SetText("a\nb");
  MemoryStream stream;
  lines.SaveToStream(stream);
  EXPECT_EQ(stream.bytes, "a\r\nb\r\n");
}

TEST(LineList, AWriteErrorReachesTheCaller) {
  TStringList lines;
  lines.SetText("a");
  FailingStream stream;
  try {
    lines.SaveToStream(stream);
    FAIL() << "no error";
  } catch (const EWriteError& error) {
    EXPECT_EQ(
        error.Message(),
        L"\uFF7D\uFF84\uFF98\uFF70\uFF91\u3078\u306E\u66F8\u304D\u8FBC\u307F\uFF74\uFF97\uFF70");
    EXPECT_EQ(error.LastError(), 112u);
  }
}

}  // namespace
