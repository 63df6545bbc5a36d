#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/sysutils.h"

// The clipboard's text as the program that put it there gave it.
struct ClipboardText {
  AnsiString ansi;       // the text in the ANSI code page, when that holds it exactly
  std::u16string utf16;  // otherwise the UTF-16 original
  bool isUtf16 = false;
};

class TClipboard {
 public:
  // True when the clipboard offers the format, including one Windows converts to it.
  bool HasFormat(unsigned int format) const;
  // The CF_TEXT data up to its first NUL; empty when the clipboard offers no text. Throws
  // EClipboardError when another program holds the clipboard for longer than about two seconds,
  // or when text is offered but cannot be had; EOutOfMemory when it does not fit in memory.
  AnsiString AsText() const;
  // The same text, with no character lost: where the program put Unicode text, which Windows turns
  // into CF_TEXT with look-alikes and "?" for what the code page lacks, the ANSI text only when the
  // code page holds every character exactly, else the Unicode text itself. The clipboard is
  // closed again before any conversion. Throws as AsText does.
  ClipboardText AsTextWithoutLoss() const;
};

TClipboard* Clipboard();

// The text in the ANSI code page when that holds every character exactly, with no look-alike and
// no default character; nothing otherwise. Decided a piece of this many UTF-16 units at a time, so
// that a text that does not fit is known as such after its first piece that does not.
constexpr std::size_t kExactAnsiPieceUnits = 32 * 1024;
std::optional<AnsiString> ExactAnsiText(std::u16string_view text);
// The same decision in a given code page (the system's, or one a test names), taken to read plain
// ASCII as ASCII, as every code page a system can have does.
std::optional<AnsiString> ExactAnsiTextIn(std::u16string_view text, unsigned int codePage);
