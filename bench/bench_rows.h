#pragma once
// The rows the benchmarks put on the clipboard: spreadsheet-like text of any size.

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
