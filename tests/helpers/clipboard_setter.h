#pragma once
// Puts exact data on the real clipboard, for the tests, the benchmarks and the scripts.

#include <windows.h>

#include <cstddef>
#include <functional>
#include <string>

// Movable memory of `size` bytes that `fill` writes (so a huge text is never held twice),
// followed by a NUL of `nulSize` bytes: Windows overwrites the last byte of text given without
// one. Null when there is no memory.
HGLOBAL ClipboardMemory(std::size_t size, const std::function<void(char* data)>& fill,
                        std::size_t nulSize = 1);

// Replaces the clipboard's contents with `data` in `format`, or with nothing when `data` is null;
// the clipboard then owns `data`. Opens the clipboard with a window of its own, so that the hold
// is real under Wine too, and waits up to 5 s for another holder. False when it cannot.
bool ReplaceClipboard(UINT format, HANDLE data);

// Exactly these bytes as CF_TEXT.
bool PutClipboardText(const std::string& bytes);

// Exactly this text as CF_UNICODETEXT, as a Unicode program puts it there.
bool PutClipboardUnicodeText(const std::u16string& text);
