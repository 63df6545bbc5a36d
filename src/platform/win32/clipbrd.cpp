#include "platform/clipbrd.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <new>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/exceptions.h"
#include "platform/line_breaks.h"
#include "platform/win32/handles.h"

namespace {

// A window of the program's own to open the clipboard with. Opened without one, the clipboard is
// not reliably the program's alone: Wine lets a second such opener in, and the first one's close
// then ends the second one's read.
HWND ClipboardWindow() {
  static const UniqueWindow window(::CreateWindowExA(0, "STATIC", "morvel clipboard", 0, 0, 0, 0, 0,
                                                     HWND_MESSAGE, nullptr, nullptr, nullptr));
  return window.Get();
}

// Holds the clipboard open for one scope. Other programs hold it for moments (clipboard managers
// read every new text at once; remote-desktop and virtual-machine tools sync it), so opening is
// tried for about two seconds, with growing pauses. A clipboard still held then is an error, never
// taken as empty text.
class OpenedClipboard {
 public:
  OpenedClipboard() {
    constexpr DWORD kWaitMs = 2000, kFirstPauseMs = 10, kLongestPauseMs = 250;
    const ULONGLONG start = ::GetTickCount64();
    DWORD pause = kFirstPauseMs;
    while (!::OpenClipboard(ClipboardWindow())) {
      const DWORD error = ::GetLastError();
      const ULONGLONG waited = ::GetTickCount64() - start;
      if (waited >= kWaitMs) {
        throw EClipboardError(L"clipboard is used by another program", "OpenClipboard", error);
      }
      ::Sleep(static_cast<DWORD>(std::min<ULONGLONG>(pause, kWaitMs - waited)));
      pause = std::min(pause * 2, kLongestPauseMs);
    }
  }
  OpenedClipboard(const OpenedClipboard&) = delete;
  OpenedClipboard& operator=(const OpenedClipboard&) = delete;
  ~OpenedClipboard() { ::CloseClipboard(); }
};

class LockedGlobal {
 public:
  explicit LockedGlobal(HANDLE memory)
      : memory_(memory), data_(memory ? static_cast<const char*>(::GlobalLock(memory)) : nullptr) {}
  LockedGlobal(const LockedGlobal&) = delete;
  LockedGlobal& operator=(const LockedGlobal&) = delete;
  ~LockedGlobal() {
    if (data_) ::GlobalUnlock(memory_);
  }
  const char* Data() const { return data_; }
  std::size_t Size() const { return ::GlobalSize(memory_); }
  HANDLE Handle() const { return memory_; }

 private:
  HANDLE memory_;
  const char* data_;
};

// Runs `make`, turning a failed allocation for `bytes` of clipboard text into the program's error.
template <class Make>
auto AllocatingClipboardText(std::size_t bytes, Make make) -> decltype(make()) {
  try {
    return make();
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory("the clipboard text", bytes);
  } catch (const std::length_error&) {
    throw EOutOfMemory("the clipboard text", bytes);
  }
}

// A listed format whose data cannot be had (a delayed rendering that failed or timed out) is an
// error: it must not pass for no text.
[[noreturn]] void ThrowUnreadable(const char* failedCall) {
  throw EClipboardError(L"text in clipboard cannot be read", failedCall, ::GetLastError());
}

// The data of a format the opened clipboard lists, locked for reading.
class ListedData : public LockedGlobal {
 public:
  explicit ListedData(UINT format) : LockedGlobal(::GetClipboardData(format)) {
    if (!Data()) ThrowUnreadable(Handle() ? "GlobalLock" : "GetClipboardData");
  }
};

// CF_TEXT up to its first NUL, from an opened clipboard; empty when it offers no text.
AnsiString ReadAnsiText() {
  if (!::IsClipboardFormatAvailable(CF_TEXT)) return {};
  const ListedData locked(CF_TEXT);
  // The data need not hold a NUL at all: never read past its size.
  const std::size_t length = FindEitherByte(locked.Data(), locked.Size(), '\0', '\0');
  return AllocatingClipboardText(length, [&] { return AnsiString(locked.Data(), length); });
}

// CF_UNICODETEXT up to its first NUL, from an opened clipboard that lists it.
std::u16string ReadUnicodeText() {
  const ListedData locked(CF_UNICODETEXT);
  const auto* units = reinterpret_cast<const char16_t*>(locked.Data());
  const std::size_t size = locked.Size() / sizeof(char16_t);
  std::size_t length = 0;
  while (length < size && units[length] != 0) ++length;
  return AllocatingClipboardText(length * sizeof(char16_t),
                                 [&] { return std::u16string(units, length); });
}

// Windows lists the formats a program put on the clipboard before those it makes from them.
bool UnicodeIsTheOriginal() {
  for (UINT format = ::EnumClipboardFormats(0); format != 0;
       format = ::EnumClipboardFormats(format)) {
    if (format == CF_TEXT) return false;
    if (format == CF_UNICODETEXT) return true;
  }
  return false;
}

bool IsHighSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

// True when the bytes read back in the code page as exactly the text. No flags: most code pages of
// longer characters take none. Read into room for the text's units only: bytes that read back as
// more fail there.
bool ReadsBackAs(const AnsiString& ansi, UINT codePage, std::u16string_view text) {
  std::u16string back(text.size(), u'\0');
  const int units =
      ::MultiByteToWideChar(codePage, 0, ansi.data(), static_cast<int>(ansi.size()),
                            reinterpret_cast<wchar_t*>(back.data()), static_cast<int>(back.size()));
  return static_cast<std::size_t>(units) == text.size() && back == text;
}

// The text in a code page of longer characters (a UTF-8 system code page, GB18030) in one
// conversion, measured first. Such code pages take neither WC_NO_BEST_FIT_CHARS nor a used-default
// flag: UTF-8 is told to fail on what is no character (a lone surrogate), and the others, which
// would replace it unasked, are read back and compared.
std::optional<AnsiString> WholeAnsiText(std::u16string_view text, UINT codePage) {
  if (text.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;  // too long to convert
  const bool utf8 = codePage == CP_UTF8;
  const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : 0;
  const auto wide = reinterpret_cast<const wchar_t*>(text.data());
  const int length = static_cast<int>(text.size());
  const int room =
      ::WideCharToMultiByte(codePage, flags, wide, length, nullptr, 0, nullptr, nullptr);
  if (room <= 0) return std::nullopt;
  AnsiString ansi(static_cast<std::size_t>(room), '\0');
  const int size =
      ::WideCharToMultiByte(codePage, flags, wide, length, ansi.data(), room, nullptr, nullptr);
  if (size <= 0) return std::nullopt;
  ansi.resize(static_cast<std::size_t>(size));
  if (!utf8 && !ReadsBackAs(ansi, codePage, text)) return std::nullopt;
  return ansi;
}

// Makes room in `ansi` for `bytes` more, the text converted so far being `unitsDone` units long
// with them and `unitsLeft` units still to come. The room is what the rest takes at the rate of the
// text so far, with an eighth more for a rest a little wider, but never more than the rest can take
// at its widest (`maxCharSize` bytes a unit). So a text that goes on as its first piece began is
// held in one block, never moved: at most an eighth more than the text in a code page of longer
// characters, exactly the text in one of one-byte characters. A text that outgrows its room is
// moved into half as much again or more, or into room for the rest at its widest where that is
// less: its largest moment is the old block beside the new one, just under twice the text where it
// turns wider near its end. A move copies the text and touches fresh pages. Reserved in a new
// string: a reserve in `ansi` itself would round up to twice its capacity.
void GrowFor(AnsiString& ansi, std::size_t bytes, std::size_t unitsDone, std::size_t unitsLeft,
             std::size_t maxCharSize) {
  const std::size_t needed = ansi.size() + bytes;
  if (needed <= ansi.capacity()) return;
  // In 64 bits: a 32-bit size_t can hold the result but not every product on the way.
  using Wide = unsigned long long;
  const Wide atRate = needed + (Wide{unitsLeft} * needed + unitsDone - 1) / unitsDone;
  const Wide widest = needed + Wide{unitsLeft} * maxCharSize;
  const Wide grown = Wide{ansi.capacity()} + ansi.capacity() / 2;
  const Wide room = std::min(widest, std::max(atRate + atRate / 8, grown));
  AnsiString moved;
  moved.reserve(static_cast<std::size_t>(std::min<Wide>(room, moved.max_size())));
  moved.append(ansi);
  ansi.swap(moved);
}

}  // namespace

bool TClipboard::HasFormat(unsigned int format) const {
  return ::IsClipboardFormatAvailable(format) != FALSE;
}

AnsiString TClipboard::AsText() const {
  OpenedClipboard clipboard;
  return ReadAnsiText();
}

ClipboardText TClipboard::AsTextWithoutLoss() const {
  std::u16string unicode;
  {
    // Only copying while the clipboard is open: other programs cannot copy meanwhile.
    OpenedClipboard clipboard;
    // An ANSI program's bytes are written as they are, whatever they hold.
    if (!UnicodeIsTheOriginal()) return {ReadAnsiText(), {}, false};
    unicode = ReadUnicodeText();
  }
  if (std::optional<AnsiString> ansi = ExactAnsiText(unicode)) return {std::move(*ansi), {}, false};
  return {{}, std::move(unicode), true};
}

std::optional<AnsiString> ExactAnsiText(std::u16string_view text) {
  return ExactAnsiTextIn(text, ::GetACP());
}

std::optional<AnsiString> ExactAnsiTextIn(std::u16string_view text, unsigned int codePage) {
  const std::size_t textBytes = text.size() * sizeof(char16_t);
  return AllocatingClipboardText(textBytes, [text, codePage]() -> std::optional<AnsiString> {
    // Plain ASCII, the common case, is the same in every ANSI code page.
    if (std::all_of(text.begin(), text.end(), [](char16_t unit) { return unit < 0x80; })) {
      return AnsiString(text.begin(), text.end());
    }
    CPINFO info{};
    ::GetCPInfo(codePage, &info);
    if (codePage == CP_UTF8 || (info.MaxCharSize != 1 && info.MaxCharSize != 2)) {
      return WholeAnsiText(text, codePage);
    }
    // Converted a piece at a time, so that a text the code page cannot hold costs no more than the
    // pieces before it is saved as UTF-8 instead: most such texts show it early. The room is sized
    // from the pieces converted, not for the widest characters: in a 32-bit process that block is
    // address space a huge clipboard needs elsewhere.
    const DWORD flags = WC_NO_BEST_FIT_CHARS;
    std::vector<char> converted(kExactAnsiPieceUnits * info.MaxCharSize);
    AnsiString ansi;
    for (std::size_t at = 0; at < text.size();) {
      std::size_t units = std::min(kExactAnsiPieceUnits, text.size() - at);
      // A surrogate pair is one character: never cut between its halves.
      if (at + units < text.size() && IsHighSurrogate(text[at + units - 1])) --units;
      BOOL usedDefault = FALSE;
      const int size =
          ::WideCharToMultiByte(codePage, flags, reinterpret_cast<const wchar_t*>(text.data() + at),
                                static_cast<int>(units), converted.data(),
                                static_cast<int>(converted.size()), nullptr, &usedDefault);
      if (size <= 0 || usedDefault) return std::nullopt;
      at += units;
      GrowFor(ansi, static_cast<std::size_t>(size), at, text.size() - at, info.MaxCharSize);
      ansi.append(converted.data(), static_cast<std::size_t>(size));
    }
    return ansi;
  });
}

TClipboard* Clipboard() {
  static TClipboard clipboard;
  return &clipboard;
}
