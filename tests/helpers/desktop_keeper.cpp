// Stays on the Wine session's desktop until the session ends. Wine's desktop process quits about a
// second after its last program, and the next one to start empties the clipboard: with this one
// there, a clipboard set by a program that has ended is still there for the next, however late.
// Prints "ready" once its window is on the desktop.
#include <windows.h>

#include <cstdio>

int main() {
  // Hidden, so it never takes the focus or a key meant for a program under test.
  const HWND window = ::CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"morvel desktop keeper", 0, 0,
                                        0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  if (!window) {
    std::fprintf(stderr, "desktop keeper: CreateWindowExW failed: error %lu\n", ::GetLastError());
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) ::DispatchMessageW(&message);
  return 0;
}
