// For any UTF-16 text that the code page cannot hold, what the program saves equals a plain
// reference: a UTF-8 byte-order mark, then each character in UTF-8, a surrogate that is not half
// of a pair as U+FFFD, each CR LF, lone CR and lone LF as CR LF, and a last line without a break
// ended with one; nothing at all for no text. The text ends at its first NUL, as the clipboard
// gives it. The first input byte picks the block size; the rest is the text, two bytes a unit.
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "memory_stream.h"
#include "platform/classes.h"

namespace {

using test_support::MemoryStream;

void AppendUtf8(std::string& out, std::uint32_t c) {
  const auto byte = [&out](std::uint32_t value) { out += static_cast<char>(value); };
  if (c < 0x80) {
    byte(c);
  } else if (c < 0x800) {
    byte(0xC0 | (c >> 6));
    byte(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    byte(0xE0 | (c >> 12));
    byte(0x80 | ((c >> 6) & 0x3F));
    byte(0x80 | (c & 0x3F));
  } else {
    byte(0xF0 | (c >> 18));
    byte(0x80 | ((c >> 12) & 0x3F));
    byte(0x80 | ((c >> 6) & 0x3F));
    byte(0x80 | (c & 0x3F));
  }
}

// Characters first, then lines: another order of work than the program's single pass.
std::string Reference(const std::u16string& text) {
  std::u32string characters;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::uint32_t unit = text[i];
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    const bool lowNext = i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
    if (high && lowNext) {
      characters += static_cast<char32_t>(0x10000 + ((unit - 0xD800) << 10) + (text[++i] - 0xDC00));
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      characters += U'\uFFFD';
    } else {
      characters += static_cast<char32_t>(unit);
    }
  }
  if (characters.empty()) return {};
  std::string saved = "\xEF\xBB\xBF";
  for (std::size_t i = 0; i < characters.size(); ++i) {
    if (characters[i] == U'\r' && i + 1 < characters.size() && characters[i + 1] == U'\n') continue;
    if (characters[i] == U'\r' || characters[i] == U'\n') {
      saved += "\r\n";
    } else {
      AppendUtf8(saved, characters[i]);
    }
  }
  if (characters.back() != U'\r' && characters.back() != U'\n') saved += "\r\n";
  return saved;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t blockSize = data[0] & 0x80 ? std::size_t{1} << 16 : 2 + data[0] % 64;
  std::u16string text;
  for (std::size_t i = 1; i + 1 < size; i += 2) {
    const char16_t unit = static_cast<char16_t>(data[i] | data[i + 1] << 8);
    if (unit == 0) break;
    text += unit;
  }
  TStringList lines;
  lines.SetUnicodeText(text);
  lines.SetWriteBlockSize(blockSize);
  MemoryStream saved;
  lines.SaveToStream(saved);
  FUZZ_CHECK_SAME(saved.bytes, Reference(text));
  return 0;
}
