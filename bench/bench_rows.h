#pragma once
// The clipboard text of the benchmarks: spreadsheet-like rows of any size put there, and what a
// plain program makes of Unicode text there.

#include <cstddef>
#include <string>

// `size` bytes of rows, written straight into the clipboard's memory. KIND:
//   lf, crlf          CF_TEXT rows with LF or CR LF breaks, in code page 932
//   utf16             CF_UNICODETEXT rows that the code page holds
//   utf16-utf8        CF_UNICODETEXT rows, each with a character outside it
//   utf16-utf8-start, utf16-utf8-end
//                     CF_UNICODETEXT rows the code page holds but for one character outside it, in
//                     the first row or the last
// False when the clipboard cannot take them.
bool PutRowsOnClipboard(std::size_t size, const std::string& kind);

// The clipboard's CF_UNICODETEXT as UTF-8 in one WideCharToMultiByte, with no CR added: what a
// plain program does with it. Empty when there is none.
std::string ClipboardUnicodeAsUtf8();
