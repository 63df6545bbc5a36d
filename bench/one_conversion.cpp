// The yardstick for a large Unicode capture: what a plain program does with the clipboard's
// UTF-16 text. One WideCharToMultiByte to UTF-8 (no CR added), one WriteFile to plain.csv beside
// the exe, the shell asked to open it, then a window as trivial_window shows one.
#include <windows.h>
// shellapi.h needs windows.h before it.
#include <shellapi.h>

#include <string>

#include "bench_rows.h"

namespace {

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) ::PostQuitMessage(0);
  return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  const std::string utf8 = ClipboardUnicodeAsUtf8();
  std::wstring path(MAX_PATH, L'\0');
  path.resize(::GetModuleFileNameW(nullptr, path.data(), MAX_PATH));
  path = path.substr(0, path.rfind(L'\\') + 1) + L"plain.csv";
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  ::WriteFile(file, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
  ::CloseHandle(file);
  ::ShellExecuteW(nullptr, L"open", path.c_str(), L"", L"", SW_SHOW);

  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = L"OneConversion";
  ::RegisterClassW(&windowClass);
  ::CreateWindowExW(0, L"OneConversion", L"one conversion", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 111,
                    222, 160, 80, nullptr, nullptr, instance, nullptr);
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) ::DispatchMessageW(&message);
  return 0;
}
