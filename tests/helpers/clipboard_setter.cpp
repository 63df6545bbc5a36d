/*
 * Builds movable global memory holding exact bytes and a trailing NUL, then opens the clipboard
 * through its own hidden window, empties it and hands the memory over. Both Put functions go
 * through ClipboardMemory and then ReplaceClipboard.
 */
#include "clipboard_setter.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace {

// Wine hands a clipboard opened without a window to a second opener too; a window makes the hold
// real.
HWND OwnerWindow() {
  // Static: created on the first open and reused by every later one; HWND_MESSAGE keeps it
  // message-only, never shown.
  static HWND window = ::CreateWindowExA(0, "STATIC", "clipboard setter", 0, 0, 0, 0, 0,
                                         HWND_MESSAGE, nullptr, nullptr, nullptr);
  return window;
}

bool OpenWithin(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // Polls every 10 ms, so a 5 s wait is about 500 tries before giving up.
  while (!::OpenClipboard(OwnerWindow())) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace

HGLOBAL ClipboardMemory(std::size_t size, const std::function<void(char* data)>& fill,
                        std::size_t nulSize) {
  HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, size + nulSize);
  if (!memory) return nullptr;
  char* data = static_cast<char*>(::GlobalLock(memory));
  fill(data);
  std::memset(data + size, 0, nulSize);
  ::GlobalUnlock(memory);
  return memory;
}

bool ReplaceClipboard(UINT format, HANDLE data) {
  if (!OpenWithin(std::chrono::seconds(5))) return false;
  ::EmptyClipboard();
  // A null handle means the emptied clipboard itself is the wanted result, so it counts as
  // success.
  const bool set = !data || ::SetClipboardData(format, data) != nullptr;
  ::CloseClipboard();
  return set;
}

bool PutClipboardText(const std::string& bytes) {
  HGLOBAL memory =
      ClipboardMemory(bytes.size(), [&bytes](char* data) { bytes.copy(data, bytes.size()); });
  return memory && ReplaceClipboard(CF_TEXT, memory);
}

bool PutClipboardUnicodeText(const std::u16string& text) {
  // Bytes, not units: 3 units give 6 bytes, plus a 2-byte NUL, so 8 are allocated.
  const std::size_t size = text.size() * sizeof(char16_t);
  HGLOBAL memory = ClipboardMemory(
      size, [&](char* data) { std::memcpy(data, text.data(), size); }, sizeof(char16_t));
  return memory && ReplaceClipboard(CF_UNICODETEXT, memory);
}
