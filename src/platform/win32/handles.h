/*
 * Each UniqueHandle owns one Win32 handle, and its traits struct says which value means "none" and
 * which call closes that kind. Copying is deleted and moving hands the handle over, so only the
 * last owner closes it, once. WindowDC and SelectedObject do the same within one scope: one for a
 * DC, the other for an object selected into it.
 */
#pragma once
// Owning wrappers for Win32 handles: one owner each, closed when it goes.

#include <windows.h>

#include <utility>

template <class Handle, class Traits>
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(Handle handle) : handle_(handle) {}
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.Release()) {}
  // A self-move keeps the handle: Release empties it before Reset looks, so nothing is closed.
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    Reset(other.Release());
    return *this;
  }
  ~UniqueHandle() { Reset(); }

  Handle Get() const { return handle_; }
  explicit operator bool() const { return handle_ != Traits::Invalid(); }
  Handle Release() { return std::exchange(handle_, Traits::Invalid()); }
  void Reset(Handle handle = Traits::Invalid()) {
    if (handle_ != Traits::Invalid()) Traits::Close(handle_);
    handle_ = handle;
  }

 private:
  Handle handle_ = Traits::Invalid();
};

struct FileHandleTraits {
  static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(HANDLE handle) { ::CloseHandle(handle); }
};
using UniqueFileHandle = UniqueHandle<HANDLE, FileHandleTraits>;

struct FindTraits {
  // FindFirstFileExW reports failure with INVALID_HANDLE_VALUE, so a failed search holds nothing
  // and is never closed.
  static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(HANDLE search) { ::FindClose(search); }
};
using UniqueFindHandle = UniqueHandle<HANDLE, FindTraits>;

struct HookTraits {
  static HHOOK Invalid() { return nullptr; }
  static void Close(HHOOK hook) { ::UnhookWindowsHookEx(hook); }
};
using UniqueHook = UniqueHandle<HHOOK, HookTraits>;

struct WindowTraits {
  static HWND Invalid() { return nullptr; }
  static void Close(HWND window) { ::DestroyWindow(window); }
};
using UniqueWindow = UniqueHandle<HWND, WindowTraits>;

struct FontTraits {
  static HFONT Invalid() { return nullptr; }
  static void Close(HFONT font) { ::DeleteObject(font); }
};
using UniqueFont = UniqueHandle<HFONT, FontTraits>;

// A device context got with GetDC, released with ReleaseDC.
class WindowDC {
 public:
  explicit WindowDC(HWND window) : window_(window), dc_(::GetDC(window)) {}
  WindowDC(const WindowDC&) = delete;
  WindowDC& operator=(const WindowDC&) = delete;
  ~WindowDC() {
    // GetDC gives null when it fails, and nothing is then released.
    if (dc_) ::ReleaseDC(window_, dc_);
  }
  HDC Get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// Selects an object into a DC for one scope.
class SelectedObject {
 public:
  // Keeps what the DC held before and puts it back on destruction. Declared after the WindowDC it
  // uses, it ends first, so the DC goes back with its own object selected and the object may then
  // be deleted.
  SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(::SelectObject(dc, object)) {}
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;
  ~SelectedObject() { ::SelectObject(dc_, previous_); }

 private:
  HDC dc_;
  HGDIOBJ previous_;
};
