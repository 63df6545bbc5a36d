/*
 * Fills the clipboard with generated comma-separated rows, and reads its Unicode text back as
 * UTF-8. Each row is formatted as code-page bytes and then copied as it is, or widened to UTF-16.
 * Writing stops at exactly `size` bytes, which cuts the last row.
 */
#include "bench_rows.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "clipboard_setter.h"

bool PutRowsOnClipboard(std::size_t size, const std::string& kind) {
  const bool unicode = kind.rfind("utf16", 0) == 0;
  const char* lineBreak = kind == "crlf" ? "\r\n" : "\n";
  // 表ソ in code page 932 and as UTF-16; 𠮷 has no place in 932.
  const char16_t* japanese = kind == "utf16-utf8" ? u"\u8868\U00020BB7" : u"\u8868\u30bd";
  const char16_t* outside = u"\U00020BB7";
  // This is the unit index of the outside pair; other kinds get the largest size_t, so the test
  // below never holds. For 1 MiB with utf16-utf8-end it is 524288 - 3 = 524285.
  const std::size_t outsideAt = kind == "utf16-utf8-start" ? 0
                                : kind == "utf16-utf8-end" ? size / 2 - 1 - 2
                                                           : std::size_t(-1);
  HGLOBAL memory = ClipboardMemory(
      size,
      [&](char* data) {
        std::size_t at = 0;
        for (unsigned row = 0; at < size; ++row) {
          char line[96];
          const int length =
              std::snprintf(line, sizeof line, "%u,\x95\x5c\x83\x5c,%u,%u,some text here%s", row,
                            row * 7, row % 1000, lineBreak);
          if (!unicode) {
            for (int i = 0; i < length && at < size; ++i) data[at++] = line[i];
            continue;
          }
          std::u16string units;
          for (int i = 0; i < length; ++i) {
            if (line[i] == ',' && units.find(u',') == std::u16string::npos) {
              units += u',';
              units += japanese;
              // Skips the four code-page bytes after the first comma, which the two UTF-16
              // characters replace.
              i += 4;
            } else {
              units += static_cast<char16_t>(line[i]);
            }
          }
          if (at / 2 <= outsideAt && outsideAt < at / 2 + units.size()) {
            units.replace(outsideAt - at / 2, 2, outside);
          }
          // Copies whole units only: with 5 bytes left, 4 are copied and the row is cut.
          const std::size_t bytes = std::min(units.size() * 2, (size - at) & ~std::size_t{1});
          std::memcpy(data + at, units.data(), bytes);
          at += bytes;
          // When one odd byte is left, the copy is empty; writing a zero there ends the loop.
          if (bytes == 0) data[at++] = 0;
        }
      },
      unicode ? 2 : 1);
  return memory && ReplaceClipboard(unicode ? CF_UNICODETEXT : CF_TEXT, memory);
}

std::string ClipboardUnicodeAsUtf8() {
  std::string utf8;
  // Tries up to 200 times, 10 ms apart, while another program holds the clipboard.
  for (int attempt = 0; attempt < 200 && !::OpenClipboard(nullptr); ++attempt) ::Sleep(10);
  if (const HANDLE memory = ::GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* text = static_cast<const wchar_t*>(::GlobalLock(memory))) {
      const int units = static_cast<int>(::GlobalSize(memory) / sizeof(wchar_t)) - 1;
      // Three bytes per unit bound the UTF-8; the next resize keeps what was written, or nothing
      // on failure.
      utf8.resize(static_cast<std::size_t>(units) * 3);
      utf8.resize(static_cast<std::size_t>(::WideCharToMultiByte(
          CP_UTF8, 0, text, units, utf8.data(), static_cast<int>(utf8.size()), nullptr, nullptr)));
      ::GlobalUnlock(memory);
    }
  }
  ::CloseClipboard();
  return utf8;
}
