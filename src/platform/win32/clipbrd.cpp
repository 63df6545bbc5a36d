#include "platform/clipbrd.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <new>
#include <optional>
#include <stdexcept>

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
// read every new text at once), so opening is tried for a little over half a second, with growing
// pauses, before the text counts as not there.
class OpenedClipboard {
 public:
  OpenedClipboard() {
    constexpr int kTries = 10;
    constexpr DWORD kFirstPauseMs = 10, kLongestPauseMs = 100;
    DWORD pause = kFirstPauseMs;
    for (int attempt = 0; attempt < kTries && !open_; ++attempt) {
      if (attempt > 0) {
        ::Sleep(pause);
        pause = pause * 2 < kLongestPauseMs ? pause * 2 : kLongestPauseMs;
      }
      open_ = ::OpenClipboard(ClipboardWindow()) != FALSE;
    }
  }
  OpenedClipboard(const OpenedClipboard&) = delete;
  OpenedClipboard& operator=(const OpenedClipboard&) = delete;
  ~OpenedClipboard() {
    if (open_) ::CloseClipboard();
  }
  bool IsOpen() const { return open_; }

 private:
  bool open_ = false;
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

// CF_TEXT up to its first NUL, from an opened clipboard.
AnsiString ReadAnsiText() {
  LockedGlobal locked(::GetClipboardData(CF_TEXT));
  if (!locked.Data()) return {};
  // The data need not hold a NUL at all: never read past its size.
  const std::size_t length = FindEitherByte(locked.Data(), locked.Size(), '\0', '\0');
  return AllocatingClipboardText(length, [&] { return AnsiString(locked.Data(), length); });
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

// The text in the ANSI code page when every character converts exactly, with no look-alike and no
// default character; nothing otherwise.
std::optional<AnsiString> ExactAnsiText(std::u16string_view text) {
  return AllocatingClipboardText(text.size(), [text]() -> std::optional<AnsiString> {
    // Plain ASCII, the common case, is the same in every ANSI code page.
    if (std::all_of(text.begin(), text.end(), [](char16_t unit) { return unit < 0x80; })) {
      return AnsiString(text.begin(), text.end());
    }
    if (text.size() > static_cast<std::size_t>(INT_MAX))
      return std::nullopt;  // too long to convert
    const UINT codePage = ::GetACP();
    // A UTF-8 system code page holds everything, and takes neither flag nor default.
    const bool utf8 = codePage == CP_UTF8;
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const auto wide = reinterpret_cast<const wchar_t*>(text.data());
    const int length = static_cast<int>(text.size());
    BOOL usedDefault = FALSE;
    BOOL* usedDefaultOut = utf8 ? nullptr : &usedDefault;
    // One conversion into room for the longest result, no larger than the UTF-16 text itself;
    // only a code page of longer characters is measured first.
    CPINFO info{};
    ::GetCPInfo(codePage, &info);
    const std::size_t room =
        info.MaxCharSize == 1 || info.MaxCharSize == 2
            ? text.size() * info.MaxCharSize
            : static_cast<std::size_t>(::WideCharToMultiByte(codePage, flags, wide, length, nullptr,
                                                             0, nullptr, nullptr));
    AnsiString ansi(room, '\0');
    const int size = ::WideCharToMultiByte(codePage, flags, wide, length, ansi.data(),
                                           static_cast<int>(room), nullptr, usedDefaultOut);
    if (size <= 0 || usedDefault) return std::nullopt;
    ansi.resize(static_cast<std::size_t>(size));
    return ansi;
  });
}

}  // namespace

bool TClipboard::HasFormat(unsigned int format) const {
  return ::IsClipboardFormatAvailable(format) != FALSE;
}

AnsiString TClipboard::AsText() const {
  OpenedClipboard clipboard;
  return clipboard.IsOpen() ? ReadAnsiText() : AnsiString();
}

ClipboardText TClipboard::AsTextWithoutLoss() const {
  OpenedClipboard clipboard;
  if (!clipboard.IsOpen()) return {};
  // An ANSI program's bytes are written as they are, whatever they hold.
  if (!UnicodeIsTheOriginal()) return {ReadAnsiText(), {}, false};
  LockedGlobal locked(::GetClipboardData(CF_UNICODETEXT));
  if (!locked.Data()) return {};
  const auto* units = reinterpret_cast<const char16_t*>(locked.Data());
  const std::size_t size = locked.Size() / sizeof(char16_t);
  std::size_t length = 0;
  while (length < size && units[length] != 0) ++length;
  const std::u16string_view text(units, length);
  if (std::optional<AnsiString> ansi = ExactAnsiText(text)) return {std::move(*ansi), {}, false};
  return AllocatingClipboardText(length * sizeof(char16_t), [text] {
    return ClipboardText{{}, std::u16string(text), true};
  });
}

TClipboard* Clipboard() {
  static TClipboard clipboard;
  return &clipboard;
}
