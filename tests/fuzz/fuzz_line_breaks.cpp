// For any bytes, what the program saves equals a plain model of the rule: the text ends at its
// first NUL, as the clipboard gives it; each CR LF, lone CR and lone LF becomes CR LF; a last line
// without a break gets one. Both scans, the text at every alignment, any block size.
// The first input byte picks the block size; the rest is the text.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "memory_stream.h"
#include "platform/classes.h"
#include "platform/line_breaks.h"

namespace {

using test_support::MemoryStream;

std::string Model(std::string_view bytes) {
  std::size_t end = 0;
  while (end < bytes.size() && bytes[end] != '\0') ++end;
  std::string saved;
  for (std::size_t i = 0; i < end; ++i) {
    if (bytes[i] == '\r' || bytes[i] == '\n') {
      if (bytes[i] == '\r' && i + 1 < end && bytes[i + 1] == '\n') ++i;
      saved += "\r\n";
    } else {
      saved += bytes[i];
    }
  }
  if (end > 0 && bytes[end - 1] != '\r' && bytes[end - 1] != '\n') saved += "\r\n";
  return saved;
}

// Every block but the last is full.
std::string WrittenInBlocks(std::string_view text, std::size_t blockSize) {
  const std::unique_ptr<char[]> block(new char[blockSize]);
  std::string written;
  bool sawShortBlock = false;
  WriteLinesWithCrLf(text, block.get(), blockSize, [&](const char* data, std::size_t size) {
    FUZZ_CHECK(!sawShortBlock && size > 0 && size <= blockSize);
    sawShortBlock = size < blockSize;
    written.append(data, size);
  });
  return written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t blockSize = data[0] & 0x80 ? std::size_t{1} << 16 : 2 + data[0] % 64;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string expected = Model(input);

  for (const ByteScan scan : {ByteScan::kScalar, ByteScan::kSse2}) {
    if (!UseByteScan(scan)) continue;
    for (std::size_t alignment = 0; alignment < 16; ++alignment) {
      // Exactly as long as the text, so that the sanitizer sees any read past it.
      const std::unique_ptr<char[]> copy(new char[alignment + input.size()]);
      char* const text = copy.get() + alignment;
      if (!input.empty()) std::memcpy(text, input.data(), input.size());
      // The clipboard cuts the text at its first NUL with this search.
      const std::size_t length = FindEitherByte(text, input.size(), '\0', '\0');
      const std::string_view clipped(text, length);

      FUZZ_CHECK_SAME(WrittenInBlocks(clipped, blockSize), expected);
      const std::string oneShot = WrittenInBlocks(clipped, 2 * clipped.size() + 2);
      FUZZ_CHECK_SAME(oneShot, expected);

      TStringList lines;
      lines.SetText(std::string(clipped));
      lines.SetWriteBlockSize(blockSize);
      MemoryStream saved;
      lines.SaveToStream(saved);
      FUZZ_CHECK_SAME(saved.bytes, expected);
    }
  }
  return 0;
}
